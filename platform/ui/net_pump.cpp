#include "ui/net_pump.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "net/ui_loop.h"
#include "ui/nested_loop.h"

namespace ui {

struct NetPump::Impl : public wxTimer {
    void Notify() override { net::UiLoop::Main().Poll(); }
};

NetPump::NetPump(int interval_ms) : impl_(std::make_unique<Impl>()) {
    net::UiLoop& loop = net::UiLoop::Main();
    loop.SetWakeHook([] { wxWakeUpIdle(); });
    // A nested wait lets the toolkit's waiting events run, as a blocking socket call of the
    // framework did.
    loop.SetPumpHook([] {
        if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) {
            const NestedLoop nested;
            while (active->Pending()) active->Dispatch();
            active->ProcessIdle();
        }
    });
    impl_->Start(interval_ms);
}

NetPump::~NetPump() {
    impl_->Stop();
    net::UiLoop& loop = net::UiLoop::Main();
    loop.SetWakeHook(nullptr);
    loop.SetPumpHook(nullptr);
}

}  // namespace ui
