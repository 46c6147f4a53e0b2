// Report files on the report printer, page by page as their form feeds divide them.
#include <cstdio>
#include <cstring>
#include <optional>

#include "form/form_view.h"
#include "printer/document.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"

namespace station {
namespace {

bool BlankText(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != '\f')
            return false;
    return true;
}

// One page from the saved position; true when the file has ended. A page that is full ends
// before the line that would pass its last row, which then starts the next page.
bool PrintReportPage(printer::Document& doc, std::FILE* file, bool firstPage, long& saved) {
    if (firstPage) saved = 0;
    const printer::PageSettings& page = doc.settings();
    const int rows = page.lines_per_page - page.top_offset;
    if (std::fseek(file, saved, SEEK_SET) != 0) return true;
    char buffer[kReportReadLimit + 1];
    int row = 0;
    bool any = false;
    while (std::fgets(buffer, sizeof buffer, file)) {
        any = true;
        char* text = buffer;
        if (char* feed = std::strchr(text, '\f')) {
            if (row > 0) {
                if (BlankText(feed + 1)) {
                    const int next = std::fgetc(file);
                    if (next == EOF) return true;
                }
                return false;
            }
            text = feed + 1;
        }
        if (row >= rows) return false;
        text[std::strcspn(text, "\r\n")] = '\0';
        doc.text_at(row++, text);
        saved = std::ftell(file);
    }
    (void)any;
    return true;
}

}  // namespace

void TransactionFormView::PrintReport(const std::string& path) {
    const CMainFrame* frame = TheApp() ? TheApp()->MainFrame() : nullptr;
    if (!frame || frame->Settings().m_strReportDriver.empty() ||
        frame->Settings().m_strReportDevice.empty() || frame->Settings().m_strReportPort.empty()) {
        ShowMessage(kNoReportPrinter);
        return;
    }
    // The clerk starts nothing else while the job runs.
    std::optional<FrameDisabled> busy(std::in_place, TheApp()->Ui());
    std::unique_ptr<printer::Document> doc =
        printer::Document::open(frame->Settings().m_strReportPort);
    if (!doc || !doc->start("REPORT")) {
        busy.reset();
        ShowMessage(kReportPrinterFailed);
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ShowMessage(kReportFileFailed, win32::kMbOk | win32::kMbIconWarning, {path});
        doc->end();
        return;
    }
    bool failed = false;
    long saved = 0;
    for (int page = 1; page <= kReportMaxPages; ++page) {
        if (!doc->start_page()) {
            failed = true;
            break;
        }
        const bool ended = PrintReportPage(*doc, file, page == 1, saved);
        if (!doc->end_page()) {
            failed = true;
            break;
        }
        if (ended) break;
    }
    std::fclose(file);
    if (failed)
        doc->abort();
    else
        doc->end();
}

}  // namespace station
