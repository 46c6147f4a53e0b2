// The station program ZOVGUI32: start-up in its fixed order, then the main window's loop.
#include <unistd.h>
#include <wx/app.h>

#include <climits>
#include <string>

#include "shell/exit_codes.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/windows/main_window.h"
#include "ui/message_boxes.h"
#include "ui/single_instance.h"
#include "win32/resource_module.h"

namespace station {
namespace {

int g_exitCode = 0;

std::string ProgramFolder() {
    char path[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/') + 1);
}

std::string CurrentFolder() {
    char path[PATH_MAX] = {};
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

class StationProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        if (!win32::load_module(kResourceModuleName, ProgramFolder() + kResourceModuleName)) {
            StationMessageBox(std::string("Unable to load resource file : ") + kResourceModuleName +
                              " !!!");
            return Fail(kStationStartFailed);
        }
        std::string rest;
        for (int i = 1; i < argc; ++i) rest += (i > 1 ? " " : "") + std::string(argv[i].utf8_str());

        instance_ = std::make_unique<ui::SingleInstance>("ZOVGUI32");
        if (!instance_->first()) {
            instance_->raise_first();
            return Fail(kStationSecondInstance);
        }
        ui::install_signal_flags();
        app_ = std::make_unique<CZOVgui32App>(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        // The password entry dialog comes later: a stored application password is never
        // matched yet, so the program does not open.
        if (!Trimmed(app_->Profile().get_string("init", "data1")).empty())
            return Fail(kStationStartFailed);
        app_->ParseCommandLine(rest);

        window_ = new MainWindow(*app_, false);
        CMainFrame& frame = window_->Frame();
        app_->Attach(&frame, &window_->View(), window_);
        frame.LoadSettings();
        frame.StartCardReader();
        SetTopWindow(window_);
        window_->Show(true);

        frame.m_strProgramDir = CurrentFolder();
        app_->CompleteWorkDir(frame.m_strProgramDir);
        if (!app_->SetFileExists() && !app_->HandleMissingSetFile()) return Fail(1);
        if (!app_->StartEngine()) return Fail(kStationStartFailed);
        if (!frame.m_bMultiUser) frame.ShowStatusMessage(S(12124));
        window_->RestoreFrame();
        return true;
    }

    int OnExit() override {
        win32::free_module(kResourceModuleName);
        return wxApp::OnExit();
    }

  private:
    static std::string Trimmed(const std::string& s) {
        const auto a = s.find_first_not_of(" \t");
        return a == std::string::npos ? std::string()
                                      : s.substr(a, s.find_last_not_of(" \t") - a + 1);
    }
    bool Fail(int code) {
        g_exitCode = code;
        if (window_) {
            window_->Destroy();
            window_ = nullptr;
        }
        return false;
    }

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
