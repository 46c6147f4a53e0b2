// YVREPORTS: the store-and-forward line's report program. With a report-info file as its one
// argument it runs the reports listed there; with none it asks for the login and shows its main
// window. With a display, preview windows and the close-report-windows dialog are shown; without
// one, every message box is one line on standard error and in the event log (source "YVREPORTS"),
// no close dialog is shown and a preview fails.
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/windows/login_window.h"
#include "eventlog/eventlog.h"
#include "ui/line_boxes.h"
#include "printengine/print_engine.h"
#include "ui/message_boxes.h"
#include "win32/message_box.h"
#include "yvreports/report_strings.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/reports_app.h"
#include "windows/report_windows.h"

namespace {

std::vector<std::string> g_arguments;

}  // namespace

namespace fwd {

class ReportsProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        fwd::PreviewFrames previews;
        printengine::SetPreviewHost(&previews);
        {
            CReportsApp app;
            CReportsApp::Windows windows;
            windows.close_dialog = [](const std::function<int()>& run) {
                fwd::CCloseReportsDlg dialog;
                if (run() == 1) dialog.ShowModal();
            };
            windows.login = [](CConnectDlg& login) { return ShowLoginWindow(login); };
            windows.create_tables = ShowCreateTablesWindow;
            windows.main_window = ShowReportsWindow;
            app.InitInstance(g_arguments, windows);
        }
        printengine::SetPreviewHost(nullptr);
        return false;
    }
};

}  // namespace fwd

wxIMPLEMENT_APP_NO_MAIN(fwd::ReportsProgram);

int main(int argc, char** argv) {
    fwd::RegisterReportStrings();
    for (int i = 1; i < argc; ++i) g_arguments.emplace_back(argv[i]);
    if (!ui::has_display()) {
        ui::install_line_boxes("YVREPORTS", eventlog::Type::kWarning);
        fwd::CReportsApp app;
        app.InitInstance(g_arguments, {});
        return 0;
    }
    char* no_arguments[] = {argv[0], nullptr};
    int count = 1;
    wxEntry(count, no_arguments);
    return 0;
}
