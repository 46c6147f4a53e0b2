// YVREPORTS: the store-and-forward line's report program. With a report-info file as its one
// argument it runs the reports listed there. With a display, preview windows and the
// close-report-windows dialog are shown; without one, every message box is one line on standard
// error and in the event log (source "YVREPORTS"), no close dialog is shown and a preview fails.
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "eventlog/eventlog.h"
#include "printengine/print_engine.h"
#include "ui/message_boxes.h"
#include "win32/message_box.h"
#include "yvreports/report_strings.h"
#include "yvreports/reports_app.h"
#include "windows/report_windows.h"

namespace {

std::vector<std::string> g_arguments;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void InstallLineBoxes() {
    static const eventlog::MessageTable table{{1, "%1"}};
    static eventlog::EventSource source("YVREPORTS", table);
    win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
        std::string line;
        for (char c : r.text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(stderr, "YVREPORTS: %s\n", line.c_str());
        const std::string strings[] = {r.text};
        source.Report((r.style & 0xF0) == win32::kMbIconError ? eventlog::Type::kError
                                                                : eventlog::Type::kWarning,
                      1, strings);
        return win32::default_button_answer(r.style);
    });
}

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
            app.InitInstance(g_arguments, [](const std::function<int()>& run) {
                fwd::CCloseReportsDlg dialog;
                if (run() == 1) dialog.ShowModal();
            });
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
    if (!HasDisplay()) {
        InstallLineBoxes();
        fwd::CReportsApp app;
        app.InitInstance(g_arguments, {});
        return 0;
    }
    char* no_arguments[] = {argv[0], nullptr};
    int count = 1;
    wxEntry(count, no_arguments);
    return 0;
}
