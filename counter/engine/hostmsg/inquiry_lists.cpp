#include "hostmsg/inquiry_lists.h"

#include "record/display.h"
#include "runtime/messages.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kFirstRow = 5, kLastRow = 23, kColumnWidth = 25, kLastColumn = 80;

std::vector<InquiryPage> DetailPages() {
    const EngineGlobals& g = G();
    const Str& h = g.ExtensionValue3;
    const Str& point = g.ExtensionSep;
    const Str header = MsgText(330) + MsgText(330) + MsgText(330);
    std::vector<InquiryPage> pages;
    std::int32_t row = kFirstRow, column = 1;
    for (std::int32_t q = 49; q == 49 || q <= g.ExtensionValue3Length; q += 16) {
        if (column > kLastColumn || pages.empty()) {
            pages.push_back({{4, 1, header}});
            row = kFirstRow;
            column = 1;
        }
        pages.back().push_back({row, column,
                                StrMid(h, q, 6) + "  " + StrMid(h, q + 6, 2) + "  " +
                                    StrMid(h, q + 8, 5) + point + StrMid(h, q + 13, 2) + " " +
                                    StrMid(h, q + 15, 1)});
        if (++row > kLastRow) {
            row = kFirstRow;
            column += kColumnWidth;
        }
    }
    return pages;
}

InquiryPage TotalsPage() {
    const EngineGlobals& g = G();
    const Str& h = g.ExtensionValue3;
    const Str labels = MsgText(319), units = MsgText(320);
    InquiryPage page{{6, 13, MsgText(14) + Str(5, ' ') + MsgText(15) + Str(3, ' ') + MsgText(32)}};
    Str suffix = StrMid(h, 12, 1) == "O" ? " " + MsgText(184) : Str();
    std::int32_t label = 1, unit = 1, row = 8;
    for (std::int32_t q = 16; q <= 125; q += 11) {
        page.push_back({row, 9,
                        StrMid(labels, label, 5) + " " + StrMid(units, unit, 4) + "s" +
                            Str(3, ' ') + StrMid(h, q, 4) + "  " + StrMid(h, q + 4, 5) +
                            g.ExtensionSep + StrMid(h, q + 9, 2) + suffix});
        suffix.clear();
        ++row;
        if (q == 71 || q == 93) {
            unit += 4;
            label = 21;
            ++row;
        } else {
            label += 5;
        }
    }
    return page;
}

}  // namespace

std::vector<InquiryPage> InquiryReplyPages() {
    const Str code = StrLeft(G().WorkString, 2);
    if (code == "Cd") return DetailPages();
    if (code == "Ct") return {TotalsPage()};
    return {};
}

void ShowInquiryReplyList() {
    const std::vector<InquiryPage> pages = InquiryReplyPages();
    for (std::size_t n = 0; n < pages.size(); ++n) {
        if (n > 0) {
            RtAlertTone(0);
            Str key;
            KeyboardInputStub(key, Str(), 24, 1, 1);
            if (key == "\x1b") return;
        }
        for (const InquiryLine& line : pages[n])
            ScrPrintAt(line.text, line.row, line.column, G().FrameColour);
    }
}

}  // namespace zov
