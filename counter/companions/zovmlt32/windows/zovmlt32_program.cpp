// The program ZOVMLT32: its dialog as a wx window over the dialog's logic, on the real engine.
#include <unistd.h>
#include <wx/app.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ui/message_boxes.h"
#include "ui/single_instance.h"
#include "ui/timer_pump.h"
#include "windows/main_dialog.h"
#include "zovdll32.h"
#include "zovmlt32_dialog.h"

namespace zovmlt32 {
namespace {

std::string CurrentFolder() {
    char path[PATH_MAX] = {};
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
}

class Program : public wxApp {
  public:
    bool OnInit() override {
        ui::install_signal_flags();
        ui::install_message_box_dialogs();
        timers_ = std::make_unique<ui::TimerPump>();
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.push_back(std::string(argv[i].utf8_str()));
        dialog_ = new MainDialog(&D32ZQProcess, CurrentFolder(), AutoStartRequested(arguments));
        dialog_->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
            if (ui::take_raise_request()) dialog_->Raise();
            if (ui::take_stop_request()) dialog_->Close(true);
            e.RequestMore(false);
        });
        SetTopWindow(dialog_);
        dialog_->Show();
        return true;
    }
    int OnExit() override {
        timers_.reset();
        return wxApp::OnExit();
    }

  private:
    std::unique_ptr<ui::TimerPump> timers_;
    MainDialog* dialog_ = nullptr;
};

}  // namespace
}  // namespace zovmlt32

wxIMPLEMENT_APP_NO_MAIN(zovmlt32::Program);

int main(int argc, char** argv) {
    // Started under another name the program does nothing; a second copy raises the first.
    if (argc < 1 || !zovmlt32::AcceptedProgramName(argv[0])) return 0;
    ui::SingleInstance instance(zovmlt32::kProgramName);
    if (!instance.first()) {
        instance.raise_first();
        return 0;
    }
    return wxEntry(argc, argv);
}
