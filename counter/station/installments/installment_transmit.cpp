// The transmit page: bills every due plan once through the engine and records each approval.
#include <algorithm>
#include <cstdio>

#include "common/date_checks.h"
#include "common/screen_templates.h"
#include "installments/installment_pages.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr int kPlanDateFormat = 0;
constexpr int kSaleAnswerBlanks = 255;
const char* const kOffLine =
    "Warning! You are in Off-Line Mode. You must return to Real Time Mode before transmitting "
    "Installments.";

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

std::string TodayText(const win32::clock::LocalDateTime& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", now.month % 100, now.day % 100,
                  now.year % 10000);
    return text;
}

// The account with its last four characters shown as "XXXX", as the lists show it.
std::string MaskedAccount(const std::string& account) {
    if (account.size() <= 4) return std::string(account.size(), 'X');
    return account.substr(0, account.size() - 4) + "XXXX";
}

// The card has not expired: its month, today's day (lowered to the month's last day) and its
// year form a date of today or later.
bool CardValid(const std::string& expiry, const win32::clock::LocalDateTime& now) {
    if (expiry.size() != 5) return false;
    const int month = static_cast<int>(LeadingNumber(expiry.substr(0, 2)));
    const int shortYear = static_cast<int>(LeadingNumber(expiry.substr(3, 2)));
    int day = now.day;
    if (day > 28) {
        if (month == 2)
            day = shortYear % 4 == 0 ? 29 : 28;
        else if (month == 4 || month == 6 || month == 9 || month == 11)
            day = std::min(day, 30);
    }
    const std::string date = expiry.substr(0, 2) + "/" + TwoDigits(day) + "/" +
                             (shortYear < 50 ? "20" : "19") + expiry.substr(3, 2);
    return IsValidDate(date, kDateToday, kPlanDateFormat) ||
           IsValidDate(date, kDateTodayOrLater, kPlanDateFormat);
}

}  // namespace

void CInstallmentTransmitPage::ResetCounters() {
    m_nTotal = m_nNotApproved = m_nApproved = m_nProcessed = 0;
    m_strStatus.clear();
    Show();
}

void CInstallmentTransmitPage::SetTotal(int n) {
    if (n <= 0) return;
    progressStep = 100 / n;
    m_nTotal = static_cast<unsigned>(n);
    Show();
}

void CInstallmentTransmitPage::ShowCurrent(const std::string& record) {
    m_strStatus = MaskedAccount(GetInstallmentField(record, plan::kAccount)) + " " +
                  GetInstallmentField(record, plan::kExpiry) + " " +
                  GetInstallmentField(record, plan::kAmount);
    Show();
}

void CInstallmentTransmitPage::StepResult(bool approved) {
    progressPosition = std::min(100, progressPosition + progressStep);
    ++m_nProcessed;
    ++(approved ? m_nApproved : m_nNotApproved);
    Show();
}

bool CInstallmentTransmitPage::IsDue(const std::string& record) const {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    if (IsValidDate(GetInstallmentField(record, plan::kLastPayment), kDateToday, kPlanDateFormat))
        return false;
    if (!CardValid(GetInstallmentField(record, plan::kExpiry), now)) return false;
    if (!IsValidDate(GetInstallmentField(record, plan::kStartDate), kDateAny, kPlanDateFormat))
        return false;
    if (!IsInstallmentDue(record, now)) return false;
    const std::string count = GetInstallmentField(record, plan::kPaymentCount);
    return count == "-1" ||
           LeadingNumber(GetInstallmentField(record, plan::kPaymentsMade)) < LeadingNumber(count);
}

void CInstallmentTransmitPage::OnTransmit() {
    if (CMainFrame* frame = form_.Frame(); frame && frame->Settings().m_bOffLineMode) {
        StationMessageBox(kOffLine, win32::kMbOk | win32::kMbIconWarning);
        return;
    }
    ResetCounters();
    progressPosition = 0;
    CInstallmentList& list = form_.m_list;
    SetTotal(list.Count());
    int due = 0, approved = 0;
    for (int r = 0; r < list.Count(); ++r) {
        std::string record = list.RecordOf(r);
        if (list.rows[static_cast<std::size_t>(r)][plan::kTracks].size() < 6)
            record = ReplaceInstallmentField(record, plan::kTracks, "");
        form_.m_strRecordBuffer = record;
        ShowCurrent(record);
        bool paid = false;
        if (IsDue(record)) {
            paid = SendInstallment(record, 1) == 1;
            ++due;
            StepResult(paid);
        } else {
            StepResult(false);
        }
        if (!paid) continue;
        ++approved;
        const long made = LeadingNumber(GetInstallmentField(record, plan::kPaymentsMade));
        record = ReplaceInstallmentField(record, plan::kPaymentsMade, std::to_string(made + 1));
        record = ReplaceInstallmentField(record, plan::kLastPayment,
                                         TodayText(win32::clock::local_now()));
        list.DeleteRow(r);
        list.InsertRecord(r, record);
        // The payment is in the file before the next plan is billed: a crash bills no plan twice.
        form_.SaveInstallmentFile();
    }
    form_.SaveInstallmentFile();
    m_strStatus = "Done: " + std::to_string(due) + " transactions due. " +
                  (approved != 0 ? std::to_string(approved) + " approved." : " 0 Approved.");
    progressPosition = 0;
    Show();
    form_.Changed();
}

int CInstallmentTransmitPage::SendInstallment(const std::string& record, int times) {
    if (times <= 0) return 0;
    CZOVgui32View* view = form_.View();
    CPageSet* pages = view ? view->GetPageSet(0) : nullptr;
    CZOVgui32App* app = TheApp();
    if (!pages || !app) return 0;
    const CTransactionDef* sale = nullptr;
    for (const auto& t : pages->m_arrTransactions)
        if (t && t->m_strCode == "C1") {
            sale = t.get();
            break;
        }
    if (!sale) return 0;
    auto f = [&](int n) { return GetInstallmentField(record, n); };
    std::string request = RequestText({"C1"});
    for (const auto& def : sale->m_arrFields) {
        if (!def) continue;
        const std::string& code = def->m_strCode;
        if (code.rfind("00", 0) == 0) continue;
        std::string value;
        const bool named = code == "CMc" || code == "ACT" || code == "EXP" || code == "AMT" ||
                           code == "ZIP" || code == "ADD" || code == "CMx" || code == "CMX" ||
                           code == "CMz" || code.rfind("ZZ", 0) == 0;
        if (code == "CMc") {
            value = f(plan::kClerk);
        } else if (def->m_nFieldIndex == 1 && !named) {
            // The comment goes to the field at index 1 unless that field is one the plan fills
            // by its code (a sale whose expiry is its second field keeps the expiry there).
            value = f(plan::kComment);
            const std::size_t maxLength =
                static_cast<std::size_t>(std::max<short>(0, def->m_nMaxLength));
            const std::size_t minLength =
                static_cast<std::size_t>(std::max<short>(0, def->m_nMinLength));
            if (maxLength > 0 && value.size() > maxLength) value.resize(maxLength);
            if (minLength > 0 && value.size() < minLength && (def->m_bRequired || !value.empty()))
                value.resize(minLength, ' ');
        } else if (code == "ACT") {
            value = f(plan::kAccount);
        } else if (code == "EXP") {
            const std::string expiry = f(plan::kExpiry);
            value =
                expiry.substr(0, 2) + (expiry.size() >= 2 ? expiry.substr(expiry.size() - 2) : "");
            const std::string tracks = Trimmed(f(plan::kTracks));
            if (!tracks.empty()) value += tracks.substr(1);
        } else if (code == "AMT") {
            value = f(plan::kAmount);
        } else if (code == "ZIP" || code == "ADD") {
            if (app->m_bAddressFields != 0) value = f(code == "ZIP" ? plan::kZip : plan::kAddress);
        } else if (code == "CMx" || code == "CMX") {
            value = f(plan::kTax);
        } else if (code.rfind("ZZ", 0) == 0) {
            for (char c : def->m_strLabel)
                if (c != '\'') value += c;
        } else if (code == "CMz") {
            if (def->m_bRequired) value = " 0";
        }
        request += "," + RequestText({value});
    }
    request += "\n";
    int approved = 0;
    for (int i = 0; i < times; ++i) {
        EngineRequest r(request, kSaleAnswerBlanks, &CZOVgui32App::LogProgressText);
        if (app->SendEngineRequest(r.block(), false) != 0) break;
        const std::string answer = Trimmed(r.Answer());
        if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'Q')) break;
        ++approved;
    }
    return approved;
}

}  // namespace station
