#include "review/status_listing.h"

#include "devices/pin_pad_link.h"
#include "hostmsg/report_printer.h"
#include "record/display.h"
#include "runtime/messages.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kStartRow = 98, kFinishRow = -1;
constexpr std::int32_t kPrinterPageEnd = 47, kScreenPageEnd = 23, kFirstRow = 2;
constexpr std::int32_t kPieceWidth = 31, kPrinterWidth = 73, kScreenWidth = 70;
constexpr std::int32_t kPieceColumn = 15;
constexpr std::int32_t kPrinterWrite = -1, kPrinterClose = 0;
constexpr char kFormFeed[] = "\x0c";
constexpr char kEsc[] = "\x1b";

// One printer write; true when written. A line end follows unless the text is a form feed.
bool Print(const Str& text, bool lineEnd) {
    EngineGlobals& g = G();
    std::int32_t mode = kPrinterWrite;
    g.StatusListPrinterStatus = lineEnd ? -1 : 0;
    PrinterOutput(mode, text, g.StatusListPrinterStatus);
    return g.StatusListPrinterStatus == 0;
}

bool PrintHeader() {
    const EngineGlobals& g = G();
    const Str margin(10, ' ');
    const Str line = Str(5, ' ') + MsgText(kMsgListDate) + ":" + g.TodayText + " " +
                     MsgText(kMsgListTime) + ":" + RtTimeText() + " " + MsgText(kMsgListPage) +
                     ":" + StrFromInt(g.StatusListPages);
    return Print(margin, true) && Print(line, true) && Print(margin, true);
}

void Finish(std::int32_t printer) {
    EngineGlobals& g = G();
    g.StatusListLineWidth = printer != 0 ? kPrinterWidth : kScreenWidth;
    if (printer == 0) {
        g.MessageRow = 23 - g.ScrollRowOffset;
        return;
    }
    Print(kFormFeed, false);
    std::int32_t mode = kPrinterClose;
    PrinterOutput(mode, Str(), g.StatusListPrinterStatus);
}

// False when the listing was finished on the way (Esc at a page break, a failed write).
bool List(Str& key, std::int32_t& row, std::int32_t printer) {
    EngineGlobals& g = G();
    g.StatusListPosition = 1;
    const std::int32_t length = g.ExtensionValue3Length;
    while (g.StatusListPosition <= length) {
        if (row > g.StatusListPageLength) {
            if (g.StatusListPages > 0) {
                if (printer != 0) {
                    if (!Print(kFormFeed, false)) return false;
                } else {
                    const std::int32_t kept = g.MessageRow;
                    g.MessageRow = 24 - g.ScrollRowOffset;
                    ShowPromptMessage(kMsgListPressKey, 0);
                    g.MessageRow = kept;
                    KeyboardInputStub(key, Str(), row, 1, 1);
                    if (key == kEsc) return false;
                }
            }
            ++g.StatusListPages;
            row = kFirstRow;
            if (printer != 0 && !PrintHeader()) return false;
        }
        const Str piece = StrMid(g.ExtensionValue3, g.StatusListPosition, g.StatusListLineWidth);
        if (printer != 0) {
            if (!Print(Str(20, ' ') + piece, true)) return false;
        } else {
            ScrPrintAt(piece, row, kPieceColumn, g.FrameColour);
        }
        ++row;
        g.StatusListPosition += g.StatusListLineWidth;
    }
    return true;
}

}  // namespace

void ListStatusText(Str& key, std::int32_t& row, std::int32_t& printer) {
    EngineGlobals& g = G();
    if (row == kFinishRow) {
        Finish(printer);
        return;
    }
    if (row >= kStartRow) {
        g.StatusListPages = 0;
        if (printer != 0) {
            std::int32_t width = 0;
            OpenReportPrinter(width, g.StatusListPrinterStatus);
            g.StatusListPageLength = kPrinterPageEnd;
            // Nothing can be listed on a printer that did not open.
            if (g.StatusListPrinterStatus != 0) {
                Finish(printer);
                return;
            }
        } else {
            g.StatusListPageLength = kScreenPageEnd;
        }
        g.StatusListLineWidth = kPieceWidth;
    }
    if (!List(key, row, printer)) Finish(printer);
}

}  // namespace zov
