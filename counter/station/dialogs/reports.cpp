#include "dialogs/reports.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/account_checks.h"
#include "common/date_checks.h"
#include "common/records.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/message_box.h"
#include "win32/process.h"

namespace station {
namespace {

constexpr unsigned kNoReportPrinter = 12025, kNoDataDirectory = 11930, kNoStartDate = 14007,
                   kNoEndDate = 14008, kReportFileName = 15004, kFailed = 11381, kAccepted = 11382,
                   kCannotOpen = 11388, kNoReport = 11389, kDateMdyDmy = 11399, kDateYmd = 11400;
constexpr unsigned kCreditCode = 11327, kDebitCode = 11328, kCreditTitle = 11395,
                   kDebitTitle = 11396;

const ReportDialogDef kCredit = {5026,
                                 kCreditCode,
                                 kCreditTitle,
                                 6020,
                                 6021,
                                 6023,
                                 6022,
                                 {{6011, FieldKind::Date, 0, "Start date"},
                                  {6012, FieldKind::Date, 0, "End date"},
                                  {6016, FieldKind::Text, 32, "Clerk"},
                                  {6017, FieldKind::Text, 32, "Information"},
                                  {6018, FieldKind::Account, 0, "Account number"},
                                  {6003, FieldKind::Expiry, 0, "Expiry (MM/YY)"},
                                  {6019, FieldKind::Amount, 0, "Amount"},
                                  {6004, FieldKind::Text, 20, "Customer name"}},
                                 {{6001, false, "American Express"},
                                  {6024, true, "Not settled directly"},
                                  {6007, false, "Carte Blanche"},
                                  {6008, false, "Diners Club"},
                                  {6002, false, "MasterCard"},
                                  {6009, false, "Missing tips"},
                                  {6025, false, "Not settled directly (other)"},
                                  {6027, false, "Inquiries"},
                                  {6028, false, "All transactions"},
                                  {6015, true, "Settlement totals"},
                                  {6006, false, "VISA"},
                                  {6005, false, "VISA and MasterCard"},
                                  {6026, false, "Declined"},
                                  {6010, false, "Discover"}},
                                 6013,
                                 6014,
                                 6015,
                                 {{'Y', 6024},
                                  {'X', 6005},
                                  {'V', 6006},
                                  {'M', 6002},
                                  {'A', 6001},
                                  {'D', 6010},
                                  {'C', 6007},
                                  {'B', 6008},
                                  {'T', 6009},
                                  {'N', 6025},
                                  {'E', 6026},
                                  {'O', 6027},
                                  {'S', 6028}},
                                 {6016, 6017, 6018, 6003, 6019, 6004},
                                 6011,
                                 6012};

const ReportDialogDef kDebit = {5028,
                                kDebitCode,
                                kDebitTitle,
                                6113,
                                6114,
                                6118,
                                6115,
                                {{6100, FieldKind::Date, 0, "Start date"},
                                 {6101, FieldKind::Date, 0, "End date"},
                                 {6110, FieldKind::Text, 0, "Clerk"},
                                 {6111, FieldKind::Text, 0, "Information"},
                                 {6112, FieldKind::Amount, 0, "Amount"},
                                 {6119, FieldKind::Amount, 0, "Cash back"}},
                                {{6121, true, "Not settled directly"},
                                 {6123, false, "Declined"},
                                 {6122, false, "Not settled directly (other)"},
                                 {6124, false, "Inquiries"},
                                 {6125, false, "All transactions"},
                                 {6104, true, "Settlement totals"}},
                                6102,
                                6103,
                                6104,
                                {{'Y', 6121}, {'N', 6122}, {'E', 6123}, {'O', 6124}, {'S', 6125}},
                                {6110, 6111, 6112, 6119},
                                6100,
                                6101};

const ReportDialogDef kCheck = {5027,
                                11329,
                                11397,
                                6224,
                                6225,
                                6240,
                                6226,
                                {{6206, FieldKind::Date, 0, "Start date"},
                                 {6207, FieldKind::Date, 0, "End date"},
                                 {6208, FieldKind::Text, 0, "Clerk"},
                                 {6209, FieldKind::Text, 0, "Information"},
                                 {6205, FieldKind::Text, 0, "Licence number"},
                                 {6202, FieldKind::Text, 0, "State"},
                                 {6212, FieldKind::BirthDate, 0, "Date of birth"},
                                 {6201, FieldKind::Text, 0, "Check number"},
                                 {6210, FieldKind::Text, 0, "ABA number"},
                                 {6200, FieldKind::Text, 0, "Account number"},
                                 {6211, FieldKind::Amount, 0, "Amount"}},
                                {{6223, false, "L"},
                                 {6218, true, "Not settled directly"},
                                 {6220, false, "Declined"},
                                 {6221, false, "Inquiries"},
                                 {6222, false, "All transactions"},
                                 {6219, true, "Settlement totals"}},
                                6216,
                                6217,
                                6219,
                                {{'Y', 6218}, {'L', 6223}, {'E', 6220}, {'O', 6221}, {'S', 6222}},
                                {6208, 6209, 6205, 6202, 6212, 6201, 6210, 6200, 6211},
                                6206,
                                6207};

std::string Mapped(const std::string& path) { return win32::map_file_name(path); }

// Until the transaction form's amount exchange exists the amount is its typed text: empty
// unless it reads as more than zero.
std::string AmountField(const std::string& text) {
    const std::string t = Trimmed(text);
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    return !t.empty() && end && *end == '\0' && value > 0 ? t : "";
}

// Month/year goes as year then month.
std::string ExpiryField(const std::string& text) {
    const std::string t = Trimmed(text);
    if (t.size() < 2) return t;
    return t.substr(t.size() - 2) + t.substr(0, 2);
}

std::string ReportPrinterName(const CMainFrame& frame) {
    return frame.Settings().m_strReportPort.empty() ? std::string()
                                                    : frame.Settings().m_strReportDevice;
}

}  // namespace

const ReportDialogDef& ReportDialogOf(ReportKind kind) {
    switch (kind) {
        case ReportKind::Credit:
            return kCredit;
        case ReportKind::Debit:
            return kDebit;
        case ReportKind::Check:
            break;
    }
    return kCheck;
}

std::string ReportDateToday() {
    const auto now = win32::clock::local_now();
    switch (StationDateFormat()) {
        case 1:
            return SFormat(kDateMdyDmy, {now.day, now.month, now.year});
        case 2:
            return SFormat(kDateYmd, {now.year, now.month, now.day});
        default:
            return SFormat(kDateMdyDmy, {now.month, now.day, now.year});
    }
}

std::string ReportRequestText(const std::vector<std::string>& fields) {
    std::string text;
    for (const auto& f : fields) {
        if (!text.empty()) text += ',';
        text += RequestText({f});
    }
    return text;
}

std::optional<ReportFile> PrepareReportFile(CMainFrame& frame) {
    CDataFileSet* set = frame.View() ? frame.View()->GetDataFileSet() : nullptr;
    if (!set || set->m_strDataDir.empty()) {
        ShowMessage(kNoDataDirectory);
        return std::nullopt;
    }
    ReportFile file;
    file.dataDir = set->m_strDataDir;
    file.path = set->m_strDataDir +
                SFormat(kReportFileName,
                        {frame.Settings().m_bMultiUser ? frame.Settings().m_nStationNumber : 0});
    file.enginePath = file.path;
    if (frame.Settings().m_bMultiUser && set->m_cEngineDrive != 0 && !file.path.empty())
        file.enginePath = std::string(1, set->m_cEngineDrive) + file.path.substr(1);
    std::remove(Mapped(file.path).c_str());
    return file;
}

bool ShowReportOutput(CMainFrame& frame, const ReportFile& file, const std::string& title,
                      bool view) {
    std::error_code error;
    const auto size = std::filesystem::file_size(Mapped(file.path), error);
    if (error || size == 0) {
        frame.ShowStatusMessage(title + " : " + S(kNoReport));
        return false;
    }
    frame.ShowStatusMessage(title + S(kAccepted));
    if (!view) {
        if (frame.View()) frame.View()->PrintReport(file.path);
        return true;
    }
    if (!win32::shell_open(Mapped(file.path), Mapped(file.dataDir))) {
        win32::message_box({}, S(kCannotOpen), title, win32::kMbOk | win32::kMbIconWarning);
        return false;
    }
    return true;
}

ReportCriteria::ReportCriteria(ReportKind kind) : def_(&ReportDialogOf(kind)) {
    for (const auto& f : def_->fields) texts[f.id];
    for (const auto& b : def_->boxes) boxes[b.id] = b.checked;
}

void ReportCriteria::Initialize(const CMainFrame& frame) {
    texts[def_->startDate] = ReportDateToday();
    texts[def_->endDate] = texts[def_->startDate];
    printerName = ReportPrinterName(frame);
    view = true;
}

bool ReportCriteria::Exchange(bool save, const std::function<ui::CEditText*(int)>& control) {
    ui::CDataExchange dx(save, control);
    failedControl_ = 0;
    for (const auto& f : def_->fields) {
        std::string& value = texts[f.id];
        switch (f.kind) {
            case FieldKind::Date:
                DDX_DateText(dx, f.id, value);
                break;
            case FieldKind::BirthDate:
                DDX_BirthDate(dx, f.id, value);
                break;
            case FieldKind::Account:
                DDX_AccountNumber(dx, f.id, value);
                break;
            default:
                if (ui::CEditText* edit = dx.PrepareEditCtrl(f.id)) {
                    if (save)
                        value = edit->GetWindowText();
                    else
                        edit->SetWindowText(value);
                }
        }
        if (dx.Failed()) {
            failedControl_ = dx.FailedControl();
            return false;
        }
    }
    return true;
}

std::string ReportCriteria::Options() const {
    std::string letters;
    for (const auto& [letter, box] : def_->options)
        if (boxes.at(box)) letters += letter;
    return letters;
}

std::string ReportCriteria::Detail() const {
    const bool totals = boxes.at(def_->totalsBox);
    if (detail == 0) return totals ? "D" : "N";
    return totals ? "S" : "Y";
}

std::string ReportCriteria::RequestText(const std::string& enginePath) const {
    std::vector<std::string> fields = {S(def_->code),
                                       enginePath,
                                       Trimmed(texts.at(def_->startDate)),
                                       Trimmed(texts.at(def_->endDate)),
                                       Options(),
                                       Detail()};
    for (int id : def_->requestFields) {
        FieldKind kind = FieldKind::Text;
        for (const auto& f : def_->fields)
            if (f.id == id) kind = f.kind;
        const std::string& value = texts.at(id);
        switch (kind) {
            case FieldKind::Amount:
                fields.push_back(AmountField(value));
                break;
            case FieldKind::Expiry:
                fields.push_back(ExpiryField(value));
                break;
            case FieldKind::BirthDate:
                fields.push_back(value);
                break;
            default:
                fields.push_back(Trimmed(value));
        }
    }
    return ReportRequestText(fields);
}

int ReportCriteria::OnOk(CMainFrame& frame, const std::function<ui::CEditText*(int)>& control,
                         const std::function<void()>& endDialog) {
    if (!Exchange(true, control)) return failedControl_;
    if (!view && Trimmed(printerName).empty()) {
        ShowMessage(kNoReportPrinter);
        return 0;
    }
    const auto file = PrepareReportFile(frame);
    if (!file) return 0;
    if (Trimmed(texts[def_->startDate]).empty()) {
        ShowMessage(kNoStartDate);
        return def_->startDate;
    }
    if (Trimmed(texts[def_->endDate]).empty()) {
        ShowMessage(kNoEndDate);
        return def_->endDate;
    }
    const std::string request = RequestText(file->enginePath);
    const std::string title = S(def_->title);
    if (endDialog) endDialog();
    if (frame.SendRequestWithStatus(request, title, view))
        ShowReportOutput(frame, *file, title, view);
    return -1;
}

bool FixedReport::Initialize(const CMainFrame& frame, unsigned titleId, unsigned codeId) {
    title = titleId ? Trimmed(S(titleId)) : "";
    code = codeId ? Trimmed(S(codeId)) : "";
    if (title.empty() || code.empty()) return false;
    printerName = ReportPrinterName(frame);
    view = true;
    return true;
}

std::string FixedReport::RequestText(const std::string& enginePath) const {
    if (code == Trimmed(S(11330))) return ReportRequestText({code, "", enginePath});
    return ReportRequestText({code, enginePath});
}

bool FixedReport::OnOk(CMainFrame& frame, const std::function<void()>& endDialog) {
    if (!view && Trimmed(printerName).empty()) {
        ShowMessage(kNoReportPrinter);
        return false;
    }
    const auto file = PrepareReportFile(frame);
    if (!file) return false;
    const std::string request = RequestText(file->enginePath);
    if (endDialog) endDialog();
    if (frame.SendRequestWithStatus(request, title, view))
        ShowReportOutput(frame, *file, title, view);
    return true;
}

SettlementState SettlementStart(const CMainFrame& frame) {
    SettlementState s;
    const CZOVgui32View* view = frame.View();
    const bool credit = view && view->GetPageSet(0), debit = view && view->GetPageSet(1);
    if (credit) {
        s.credit = true;
        s.debitEnabled = debit;
    } else if (debit) {
        s.creditEnabled = false;
        s.debit = true;
    } else {
        s.creditEnabled = s.debitEnabled = s.previewEnabled = false;
    }
    return s;
}

void SettlementPreview(CMainFrame& frame, bool credit) {
    const auto file = PrepareReportFile(frame);
    if (!file) return;
    const std::string today = ReportDateToday();
    const std::string title = S(credit ? kCreditTitle : kDebitTitle);
    const std::string request = ReportRequestText(
        {S(credit ? kCreditCode : kDebitCode), file->enginePath, today, today, "Y", "D"});
    if (!frame.SendRequestWithStatus(request, title, true)) {
        StationMessageBox(title + S(kFailed), win32::kMbOk | win32::kMbIconWarning);
        return;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(Mapped(file->path), error);
    if (error || size == 0) {
        const std::string text = title + " : " + S(kNoReport);
        frame.ShowStatusMessage(text);
        win32::message_box({}, text, title, win32::kMbOk);
        return;
    }
    ShowReportOutput(frame, *file, title, true);
}

}  // namespace station
