// Receipts on the receipt printer: a block of 32 rows per copy, as many copies a page as fit,
// at most ten pages.
#include <cctype>
#include <optional>

#include "form/form_view.h"
#include "printer/document.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"

namespace station {
namespace {

constexpr unsigned kRule = 11957, kAccountText = 11958, kExpiryText = 11959, kDateText = 11960,
                   kStoredCopy = 11961, kFirstCopy = 11962, kTimeText = 11963,
                   kApprovalText = 11964, kReferenceText = 11965, kAgreeText = 11966,
                   kSignatureText = 11967, kImprintText = 11968, kThanksText = 11969,
                   kPurchaseText = 11970, kCashBackText = 11971, kSumRule = 11972,
                   kTotalText = 11973, kExtraFormat = 11974;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

void DrawCopy(printer::Document& doc, const CTransRecord& r, int top) {
    auto at = [&](int line, const std::string& text) { doc.text_at(top + line, text); };
    const std::string* f = r.m_strField;
    const std::string marker = S(r.m_nValue1 ? kStoredCopy : kFirstCopy);
    const std::string copy = marker.size() > 3 ? marker.substr(3) : std::string();
    auto extra = [&](int label, int value) {
        return SFormat(kExtraFormat, {Upper(f[label])}) + f[value];
    };
    at(0, S(kRule));
    // Header string 1 and the engine's four receipt header lines.
    at(2, r.m_strHeader[0]);
    for (int i = 1; i <= 4; ++i) at(3 + i, r.m_strHeader[i]);
    if (r.m_nKind == 0) {
        at(9, f[5] + "  " + f[6]);
        at(10, S(kAccountText) + f[0] + (r.m_nValue2 ? " " : "*"));
        at(11, S(kExpiryText) + f[1]);
        at(12, S(kDateText) + f[2] + "  #" + f[3] + copy);
        at(13, S(kTimeText) + f[4]);
        at(14, f[16] + "      " + f[7]);
        at(16, S(kApprovalText) + f[14]);
        if (!Blank(f[15])) at(17, S(kReferenceText) + f[15]);
        at(19, extra(12, 8));
        at(20, extra(13, 9));
        at(22, S(kAgreeText));
        at(23, S(kRule));
        at(24, S(kRule));
        at(27, S(kSignatureText));
        if (!r.m_nValue2) at(29, S(kImprintText));
        at(30, S(kThanksText));
    } else {
        at(9, f[5]);
        at(10, S(kAccountText) + f[0]);
        at(11, S(kDateText) + f[2] + "  #" + f[3] + copy);
        at(12, S(kTimeText) + f[4]);
        at(13, f[16]);
        at(14, S(kPurchaseText) + f[7]);
        at(16, S(kCashBackText) + f[10]);
        at(18, S(kSumRule));
        at(20, S(kTotalText) + f[11]);
        at(22, S(kApprovalText) + f[14]);
        if (!Blank(f[15])) at(23, S(kReferenceText) + f[15]);
        at(25, extra(12, 8));
        at(26, extra(13, 9));
        at(30, S(kThanksText));
    }
}

// The copies drawn on one page; the copies left after it.
int PrintReceiptPage(printer::Document& doc, const CTransRecord& record, int copies) {
    const printer::PageSettings& page = doc.settings();
    const int usable = page.lines_per_page - 2 * page.top_offset;
    if (usable < kReceiptLines) {
        ShowMessage(kReceiptTooSmall);
        return 0;
    }
    int top = 0, drawn = 0;
    while (drawn < copies) {
        DrawCopy(doc, record, top);
        ++drawn;
        if (usable < top + 2 * kReceiptLines) break;
        top += kReceiptLines;
    }
    return copies - drawn;
}

}  // namespace

void TransactionFormView::PrintReceipt(const CTransRecord* given, bool reprint) {
    const CTransRecord* record = given;
    int copies = reprint ? 1 : (given ? given->m_nCount : m_record.m_nCount);
    if (copies <= 0) return;
    if (!record) record = GetCurrentRecord();
    if (!record || (record->m_nKind != 0 && record->m_nKind != 1)) return;
    const CMainFrame* frame = TheApp() ? TheApp()->MainFrame() : nullptr;
    if (!frame || frame->Settings().m_strReceiptDriver.empty() ||
        frame->Settings().m_strReceiptDevice.empty() ||
        frame->Settings().m_strReceiptPort.empty()) {
        // The receipt after each sale tells it once; a receipt asked for tells it each time.
        const bool asked = reprint || given;
        if (!asked && m_bNoPrinterTold) {
            if (StationUi* ui = TheApp() ? TheApp()->Ui() : nullptr)
                ui->SetStatusPane(S(kNoReceiptPrinter));
            return;
        }
        m_bNoPrinterTold = m_bNoPrinterTold || !asked;
        ShowMessage(kNoReceiptPrinter);
        return;
    }
    bool started = false;
    {
        // The clerk starts nothing else while the job runs.
        FrameDisabled busy(TheApp()->Ui());
        std::unique_ptr<printer::Document> doc =
            printer::Document::open(frame->Settings().m_strReceiptPort);
        started = doc && doc->start("RECEIPT");
        if (started) {
            bool failed = false;
            for (int page = 1; page <= kReceiptMaxPages && copies > 0; ++page) {
                if (!doc->start_page()) {
                    failed = true;
                    break;
                }
                copies = PrintReceiptPage(*doc, *record, copies);
                if (!doc->end_page()) {
                    failed = true;
                    break;
                }
            }
            if (failed)
                doc->abort();
            else
                doc->end();
        }
    }
    if (!started) ShowMessage(kReceiptPrinterFailed);
}

}  // namespace station
