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
#include "ui/message_boxes.h"
#include "win32/message_box.h"
#include "windows/dbtool_windows.h"

namespace {

std::string g_command_line;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void InstallLineBoxes() {
    static const eventlog::MessageTable table{{1, "%1"}};
    static eventlog::EventSource source("DBTOOL", table);
    win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
        std::string line;
        for (char c : r.text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(stderr, "DBTOOL: %s\n", line.c_str());
        const std::string strings[] = {r.text};
        source.Report((r.style & 0xF0) == win32::kMbIconError ? eventlog::Type::kError
                                                                : eventlog::Type::kInformation,
                      1, strings);
        return win32::default_button_answer(r.style);
    });
}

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
    if (!HasDisplay()) {
        InstallLineBoxes();
        fwd::CDatabaseUtilityApp app([](fwd::CDatabaseLoginDlg&) { return false; });
        app.Run(g_command_line);
        return 0;
    }
    char* no_arguments[] = {argv[0], nullptr};
    int count = 1;
    wxEntry(count, no_arguments);
    return 0;
}
