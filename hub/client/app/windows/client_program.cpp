// The workstation client OrlenClient: start-up in its order, then the main frame's loop until the
// frame closes (its close box, File Exit or SIGTERM); the session is logged off at the end.
#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

#include "client_app.h"
#include "pages/folder_picker.h"
#include "pages/receipt_print.h"
#include "ui/folder_dialog.h"
#include "ui/message_boxes.h"
#include "ui/print_dialog.h"
#include "ui/net_pump.h"
#include "ui/single_instance.h"
#include "shared/windows/program_splash.h"
#include "ui/splash_window.h"
#include "ui/timer_pump.h"
#include "win32/program_folder.h"
#include "windows/client_windows.h"

namespace orlen {
namespace {

int g_exitCode = 0;

// Takes the stop request of SIGTERM outside the signal handler and closes the frame as its close
// box does.
class StopWatch : public wxTimer {
  public:
    explicit StopWatch(ClientWindows& windows) : windows_(windows) {}
    void Notify() override {
        if (ui::take_stop_request()) windows_.RequestStop();
        windows_.CarryOutStop();
    }

  private:
    ClientWindows& windows_;
};

// The setup pages' folder picker asks through the toolkit's folder dialog.
class FolderDialogChooser : public FolderChooser {
  public:
    std::optional<std::string> ChooseFolder(const std::string& current) override {
        return ui::RunFolderDialog(nullptr, current);
    }
};

class ClientProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        SetFolderChooser(&folders_);
        SetReceiptPrintDialog([](ui::PrintSetup& setup) { return ui::RunPrintDialog(nullptr, setup); });
        ui::install_signal_flags();
        SetUtilityUi(&utilities_);
        timers_ = std::make_unique<ui::TimerPump>();
        net_ = std::make_unique<ui::NetPump>();
        stop_ = std::make_unique<StopWatch>(windows_);
        stop_->Start(100);
        windows_.EnableSplash(SplashAllowed(argc, argv), win32::program_folder());
        app_ = std::make_unique<CClientApp>(windows_, ClientProfile());
        windows_.SetApp(app_.get());
        if (!app_->InitInstance(win32::program_folder())) {
            g_exitCode = 1;
            if (windows_.Frame() != nullptr) windows_.Frame()->Destroy();
            return false;
        }
        windows_.SetStarted();
        return true;
    }

    int FilterEvent(wxEvent& event) override {
        return ui::SplashWindow::TakesInput(event) ? Event_Processed : Event_Skip;
    }

    int OnExit() override {
        if (app_ != nullptr && g_exitCode == 0) app_->ExitInstance();
        stop_.reset();
        app_.reset();
        net_.reset();
        timers_.reset();
        SetUtilityUi(nullptr);
        SetReceiptPrintDialog({});
        SetFolderChooser(nullptr);
        return wxApp::OnExit();
    }

  private:
    FolderDialogChooser folders_;
    ClientWindows windows_;
    WxUtilityUi utilities_;
    std::unique_ptr<ui::TimerPump> timers_;
    std::unique_ptr<ui::NetPump> net_;
    std::unique_ptr<StopWatch> stop_;
    std::unique_ptr<CClientApp> app_;
};

}  // namespace
}  // namespace orlen

wxIMPLEMENT_APP_NO_MAIN(orlen::ClientProgram);

int main(int argc, char** argv) {
    // The toolkit's accessor for an application class of this file only.
    static_cast<void>(&wxGetApp);
    const int result = wxEntry(argc, argv);
    return orlen::g_exitCode != 0 ? orlen::g_exitCode : (result < 0 ? 1 : result);
}
