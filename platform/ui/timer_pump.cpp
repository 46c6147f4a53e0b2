#include "ui/timer_pump.h"

#include <wx/timer.h>

#include "win32/timers.h"

namespace ui {

struct TimerPump::Impl : wxTimer {
    void Notify() override { win32::timers::run_due(); }
};

TimerPump::TimerPump(int interval_ms) : impl_(std::make_unique<Impl>()) {
    impl_->Start(interval_ms);
}

TimerPump::~TimerPump() { impl_->Stop(); }

}  // namespace ui
