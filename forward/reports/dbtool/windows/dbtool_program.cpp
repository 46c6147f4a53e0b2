// DBTOOL: the store-and-forward transaction database's utility. The arguments joined by single
// blanks name its job ("-check", "-backup FILE", "-create", "-update"; anything else is
// interactive). Without a display every message box is one line on standard error and in the
// event log (source "DBTOOL") and takes its default button, and the login dialog counts as
// Cancel. The program reports by its boxes only and always exits 0.
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbtool/database_utility.h"
#include "eventlog/eventlog.h"
#include "ui/line_boxes.h"
#include "ui/message_boxes.h"
#include "win32/message_box.h"
#include "windows/dbtool_windows.h"

namespace {

std::string g_command_line;

}  // namespace

namespace fwd {

class DatabaseUtilityProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        CDatabaseUtilityApp app(ShowLoginWindow, ShowMainWindow);
        app.Run(g_command_line);
        return false;
    }
};

}  // namespace fwd

wxIMPLEMENT_APP_NO_MAIN(fwd::DatabaseUtilityProgram);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (i > 1) g_command_line += ' ';
        g_command_line += argv[i];
    }
    if (!ui::has_display()) {
        ui::install_line_boxes("DBTOOL", eventlog::Type::kInformation);
        fwd::CDatabaseUtilityApp app([](fwd::CDatabaseLoginDlg&) { return false; });
        app.Run(g_command_line);
        return 0;
    }
    char* no_arguments[] = {argv[0], nullptr};
    int count = 1;
    wxEntry(count, no_arguments);
    return 0;
}
