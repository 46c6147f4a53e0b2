// The station program ZOVGUI32: start-up in its fixed order, then the main window's loop.
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <climits>
#include <string>

#include "common/records.h"
#include "form/splash.h"
#include "form/windows/splash_window.h"
#include "program/windows/main_window.h"
#include "purchase/windows/purchase_windows.h"
#include "shared/exit_codes.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "ui/message_boxes.h"
#include "ui/single_instance.h"
#include "ui/timer_pump.h"
#include "win32/program_folder.h"
#include "win32/resource_module.h"

namespace station {
namespace {

int g_exitCode = 0;

std::string ProgramFolder() { return win32::program_folder(); }

std::string CurrentFolder() {
    char path[PATH_MAX] = {};
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

class StationProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        timers_ = std::make_unique<ui::TimerPump>();
        // Waits that let the user interface run dispatch its events until their time-out.
        SetMessageWaiter([](int ms) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->DispatchTimeout(static_cast<unsigned long>(ms));
            else
                wxMilliSleep(static_cast<unsigned long>(ms));
        });
        if (!win32::load_module(kResourceModuleName, ProgramFolder() + kResourceModuleName)) {
            StationMessageBox(std::string("Unable to load resource file : ") + kResourceModuleName +
                              " !!!");
            return Fail(counter::kStationStartFailed);
        }
        std::string rest;
        for (int i = 1; i < argc; ++i) rest += (i > 1 ? " " : "") + std::string(argv[i].utf8_str());

        instance_ = std::make_unique<ui::SingleInstance>("ZOVGUI32");
        if (!instance_->first()) {
            instance_->raise_first();
            return Fail(counter::kStationSecondInstance);
        }
        ui::install_signal_flags();
        RegisterLineItemGrids();
        CSplashWindow::Enable(true);
        SetSplashPictureFolder(ProgramFolder());
        app_ = std::make_unique<CZOVgui32App>(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int failure = 0;
        window_ = OpenStation(*app_, rest, CurrentFolder(), failure);
        if (!window_) return Fail(failure);
        SetTopWindow(window_);
        return true;
    }

    int OnExit() override {
        win32::free_module(kResourceModuleName);
        return wxApp::OnExit();
    }

  private:
    bool Fail(int code) {
        g_exitCode = code;
        return false;
    }

    std::unique_ptr<ui::TimerPump> timers_;
    std::unique_ptr<ui::SingleInstance> instance_;
    std::unique_ptr<CZOVgui32App> app_;
    MainWindow* window_ = nullptr;
};

}  // namespace
}  // namespace station

wxIMPLEMENT_APP_NO_MAIN(station::StationProgram);

int main(int argc, char** argv) {
    const int result = wxEntry(argc, argv);
    return station::g_exitCode != 0 || result < 0 ? station::g_exitCode : result;
}
