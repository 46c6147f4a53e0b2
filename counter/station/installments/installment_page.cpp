// The installment entry page and the installment file's reading and writing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/account_checks.h"
#include "common/card_swipe.h"
#include "common/date_checks.h"
#include "common/expiry_dates.h"
#include "common/records.h"
#include "installments/installment_pages.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_strings.h"
#include "win32/durable_file.h"

namespace station {
namespace {

constexpr const char* kFrequencies[] = {"Y", "H", "Q", "M", "B", "W", "N"};
constexpr int kFrequencyCount = 7;
// Installment dates are month/day/year whatever the station's date format.
constexpr int kPlanDateFormat = 0;

const char* const kNumericOnly = "This field must be numeric only!";
const char* const kAboveZero = "This field must have an amount greater than zero!";
const char* const kDateShape = "Date format must be mm/dd/yyyy";
const char* const kSemiMonthly =
    "For semi-monthly installments, the Start Date must be either the 1st or the 15th of the "
    "month.";
const char* const kZipShape = "ZIP CODE must be 5 to 9 numbers only!";
const char* const kPurchaseCard =
    "Warning! The account # you have entered is for a Purchase Card. The Installments feature "
    "does not support Purchase Cards. You will not be able to enter Level II or Level III Line "
    "Item Detail information for this Installment record.";
const char* const kNotUnsigned = "Please enter a positive integer.";

bool OnlyOf(const std::string& text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

void TextExchange(ui::CDataExchange& dx, int id, std::string& value, std::size_t maxLength) {
    ui::CEditText* edit = dx.PrepareEditCtrl(id);
    if (!edit) return;
    if (dx.m_bSaveAndValidate)
        value = edit->GetWindowText().substr(0, maxLength);
    else
        edit->SetWindowText(value);
}

void UnsignedExchange(ui::CDataExchange& dx, int id, unsigned& value) {
    ui::CEditText* edit = dx.PrepareEditCtrl(id);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) {
        edit->SetWindowText(std::to_string(value));
        return;
    }
    const std::string text = Trimmed(edit->GetWindowText());
    if (text.empty() || !OnlyOf(text, "0123456789") || text.size() > 9) {
        StationMessageBox(kNotUnsigned);
        dx.Fail();
        return;
    }
    value = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

bool CInstallmentPage::UpdateData(bool save) {
    if (!editOf) return true;
    ui::CDataExchange dx(save, editOf);
    TextExchange(dx, inst::kClerk, m_strClerk, 32);
    TextExchange(dx, inst::kComment, m_strComment, 32);
    DDX_AccountNumber(dx, inst::kAccount, m_strAccount);
    if (!dx.Failed()) DDX_ExpiryDate(dx, inst::kExpiry, m_strExpiry);
    if (!dx.Failed()) {
        TextExchange(dx, inst::kAmount, m_strAmount, 13);
        TextExchange(dx, inst::kZip, m_strZip, 9);
        TextExchange(dx, inst::kAddress, m_strAddress, 20);
        TextExchange(dx, inst::kName, m_strName, 40);
        TextExchange(dx, inst::kStartDate, m_strStartDate, 10);
        TextExchange(dx, inst::kTax, m_strTax, 13);
        UnsignedExchange(dx, inst::kPaymentCount, m_nPaymentCount);
    }
    if (!dx.Failed()) UnsignedExchange(dx, inst::kDays, m_nDays);
    if (dx.Failed()) Focus(dx.FailedControl());
    return !dx.Failed();
}

void CInstallmentPage::OnInitDialog() {
    Check(inst::kLimited, true);
    m_bLimited = 1;
    m_nMode = 0;
    SetFrequency("M");
    for (int id : {inst::kSave, inst::kAdd, inst::kDelete}) Enable(id, false);
    m_strTracks.clear();
    RefillClerks();
    UpdateData(false);
}

void CInstallmentPage::AddOrSave(bool save) {
    if (!UpdateData(true)) return;
    if (!CheckRequiredFields() || !ValidatePlan()) return;
    if (save) {
        DeleteFocusedRow();
    } else {
        m_strPaymentsMade = "0";
        m_strLastPayment = "0/0/0";
    }
    BuildRecord();
    ClearForm();
    // A plan once stored survives a crash of the station.
    form_.SaveInstallmentFile();
    form_.Changed();
}

void CInstallmentPage::OnCommand(int id) {
    switch (id) {
        case inst::kAdd:
            return AddOrSave(false);
        case inst::kSave:
            return AddOrSave(true);
        case inst::kDelete:
            DeleteFocusedRow();
            ClearForm();
            form_.SaveInstallmentFile();
            form_.Changed();
            return;
        case inst::kClear:
            ClearForm();
            return;
        case inst::kPrevious:
        case inst::kNext:
            form_.m_list.MoveFocus(id == inst::kPrevious ? -1 : 1);
            form_.Changed();
            return;
        case inst::kLimited:
        case inst::kUnlimited:
            UpdateButtons(0);
            m_bLimited = id == inst::kLimited ? 1 : 0;
            Check(inst::kLimited, m_bLimited == 1);
            Check(inst::kUnlimited, m_bLimited == 0);
            Enable(inst::kPaymentCount, m_bLimited == 1);
            return;
        default:
            if (id >= inst::kYearly && id <= inst::kEveryNDays) {
                UpdateButtons(0);
                SetFrequency(kFrequencies[id - inst::kYearly]);
            }
            return;
    }
}

void CInstallmentPage::OnFieldChange(int id) {
    switch (id) {
        case inst::kDays:
        case inst::kAddress:
        case inst::kZip:
        case inst::kStartDate:
        case inst::kAmount:
        case inst::kTax:
            UpdateButtons(0);
            return;
        case inst::kName:
        case inst::kAccount:
        case inst::kExpiry:
            UpdateButtons(0);
            m_strTracks.clear();
            return;
        case inst::kPaymentCount:
            UpdateButtons(0);
            m_bLimited = 1;
            Check(inst::kLimited, true);
            Check(inst::kUnlimited, false);
            return;
        default:
            return;
    }
}

void CInstallmentPage::ClearForm() {
    for (std::string* s : {&m_strAddress, &m_strExpiry, &m_strAmount, &m_strAccount, &m_strComment,
                           &m_strName, &m_strStartDate, &m_strZip, &m_strTax})
        s->clear();
    m_nPaymentCount = m_nDays = 0;
    for (int id : {inst::kSave, inst::kAdd, inst::kDelete}) Enable(id, false);
    Check(inst::kLimited, true);
    Check(inst::kUnlimited, false);
    for (int id : {inst::kPaymentCount, inst::kExpiry, inst::kAccount, inst::kName})
        Enable(id, true);
    m_strTracks.clear();
    SetFrequency("M");
    m_bLimited = 1;
    m_nMode = 0;
    UpdateData(false);
}

void CInstallmentPage::SelectRow() {
    m_nMode = 2;
    UpdateButtons(1);
}

void CInstallmentPage::EditFocusedRow() {
    CInstallmentList& list = form_.m_list;
    if (list.Count() == 0) return;
    if (form_.m_nTab == 1) form_.OnInstallmentTabChange(0);
    const int row = list.focused >= 0 ? list.focused : list.Count() - 1;
    const std::string record = list.RecordInColumnOrder(row);
    LoadRecord(record);
    m_strTracks = GetInstallmentField(record, plan::kTracks);
}

void CInstallmentPage::LoadRecord(const std::string& record) {
    m_nMode = 2;
    UpdateButtons(1);
    m_strRecord = record;
    auto f = [&](int n) { return GetInstallmentField(record, n); };
    m_strClerk = f(0), m_strComment = f(1), m_strAccount = f(2), m_strExpiry = f(3),
    m_strAmount = f(4), m_strAddress = f(5), m_strZip = f(6);
    const long count = std::strtol(f(7).c_str(), nullptr, 10);
    m_strStartDate = f(8), m_strFrequency = f(9), m_strPaymentsMade = f(10),
    m_strLastPayment = f(11), m_strName = f(12), m_strTax = f(13), m_strTracks = f(14);
    bool known = false;
    for (int i = 0; i + 1 < kFrequencyCount; ++i)
        known = known || m_strFrequency == kFrequencies[i];
    if (!known) {
        m_nDays = static_cast<unsigned>(LeadingNumber(m_strFrequency));
        m_strFrequency = "N";
    }
    SetFrequency(m_strFrequency);
    if (count == -1) {
        m_nPaymentCount = 0;
        m_bLimited = 0;
    } else {
        m_nPaymentCount = count > 0 ? static_cast<unsigned>(count) : 0;
        m_bLimited = 1;
    }
    Check(inst::kUnlimited, m_bLimited == 0);
    Check(inst::kLimited, m_bLimited == 1);
    Enable(inst::kPaymentCount, m_bLimited == 1);
    if (m_strExpiry.size() > 5)
        m_strExpiry = m_strExpiry.substr(0, 2) + "/" + m_strExpiry.substr(m_strExpiry.size() - 2);
    const bool swiped = m_strTracks.size() > 3;
    for (int id : {inst::kAccount, inst::kExpiry, inst::kName}) Enable(id, !swiped);
    UpdateData(false);
}

void CInstallmentPage::FillFromSwipe(int kind, const CCardTrackData* card,
                                     const CDriverLicenseData* licence) {
    if (kind == 1 && card) {
        m_strExpiry = card->GetExpiryMMYY();
        OnFieldChange(inst::kExpiry);
        m_strAccount = card->m_strAccount;
        OnFieldChange(inst::kAccount);
        m_strName = card->GetName();
        OnFieldChange(inst::kName);
        m_strTracks = card->m_strTrack1 + card->m_strTrack2;
        for (int id : {inst::kExpiry, inst::kAccount, inst::kName}) Enable(id, false);
    } else if (kind == 3 && licence) {
        m_strAddress = licence->GetAddress();
        m_strName = licence->GetName();
        m_strZip = licence->GetPostalCode();
    } else {
        return;
    }
    UpdateData(false);
}

void CInstallmentPage::RefillClerks() {
    clerkChoices.clear();
    if (CMainFrame* frame = form_.Frame()) clerkChoices = frame->Settings().m_arrClerks;
    m_strClerk.clear();
}

void CInstallmentPage::UpdateButtons(int event) {
    if (m_nMode == 0 && event == 0) {
        Enable(inst::kSave, false), Enable(inst::kAdd, true), Enable(inst::kDelete, false);
    } else if (m_nMode == 2 && event == 0) {
        Enable(inst::kSave, true), Enable(inst::kAdd, false), Enable(inst::kDelete, false);
    } else if (m_nMode == 2 && event == 1) {
        Enable(inst::kSave, false), Enable(inst::kAdd, false), Enable(inst::kDelete, true);
    }
}

void CInstallmentPage::SetFrequency(const std::string& code) {
    m_strFrequency = code;
    for (int i = 0; i < kFrequencyCount; ++i) Check(inst::kYearly + i, false);
    Enable(inst::kDays, false);
    for (int i = 0; i + 1 < kFrequencyCount; ++i)
        if (code == kFrequencies[i]) {
            Check(inst::kYearly + i, true);
            return;
        }
    Check(inst::kEveryNDays, true);
    Enable(inst::kDays, true);
}

bool CInstallmentPage::CheckRequiredFields() {
    bool ok = true;
    const std::pair<const std::string*, int> required[] = {{&m_strAccount, inst::kAccount},
                                                           {&m_strExpiry, inst::kExpiry},
                                                           {&m_strStartDate, inst::kStartDate},
                                                           {&m_strAmount, inst::kAmount}};
    for (const auto& [value, id] : required)
        if (value->empty()) {
            ShowMessage(kInstallmentFieldMissing);
            Focus(id);
            ok = false;
            break;
        }
    if (m_bLimited == 1 && m_nPaymentCount == 0) {
        ShowMessage(kInstallmentFieldMissing);
        Focus(inst::kLimited);
        ok = false;
    }
    return ok;
}

bool CInstallmentPage::ValidatePlan() {
    auto fail = [&](const char* text, int id) {
        if (text)
            StationMessageBox(text);
        else
            ShowMessage(kInstallmentFieldMissing);
        Focus(id);
        return false;
    };
    if (!OnlyOf(m_strTax, "0123456789.")) return fail(kNumericOnly, inst::kTax);
    if (!m_strAccount.empty()) {
        std::string name;
        const std::string type = GetCardType(m_strAccount, name);
        if (type.find_first_of("vm") != std::string::npos &&
            StationMessageBox(kPurchaseCard, win32::kMbOkCancel | win32::kMbIconWarning) ==
                win32::kIdCancel) {
            Focus(inst::kAccount);
            return false;
        }
    }
    if (!OnlyOf(m_strAmount, "0123456789.")) return fail(kNumericOnly, inst::kAmount);
    if (OnlyOf(m_strAmount, "0.")) return fail(kAboveZero, inst::kAmount);
    if (!IsValidDate(m_strStartDate, kDateAny, kPlanDateFormat))
        return fail(kDateShape, inst::kStartDate);
    if (m_strFrequency == "B") {
        const long day =
            LeadingNumber(m_strStartDate.size() > 3 ? m_strStartDate.substr(3, 2) : "");
        if (day != 1 && day != 15) return fail(kSemiMonthly, inst::kStartDate);
    }
    if (m_strFrequency == "N" && (m_nDays == 0 || m_nDays > 999)) return fail(nullptr, inst::kDays);
    if (m_bLimited == 1 && m_nPaymentCount == 0) return fail(nullptr, inst::kPaymentCount);
    if (m_strAccount.size() >= 20) return fail(nullptr, inst::kAccount);
    if (!m_strZip.empty() &&
        (m_strZip.size() < 5 || m_strZip.size() > 9 || !OnlyOf(m_strZip, "0123456789")))
        return fail(kZipShape, inst::kZip);
    return true;
}

bool CInstallmentPage::BuildRecord() {
    if (m_strPaymentsMade.empty()) m_strPaymentsMade = "0";
    const std::string count = m_bLimited == 0 ? "-1" : std::to_string(m_nPaymentCount);
    for (std::string* s : {&m_strClerk, &m_strComment, &m_strAccount, &m_strExpiry, &m_strAmount,
                           &m_strZip, &m_strTax, &m_strAddress, &m_strStartDate, &m_strFrequency,
                           &m_strPaymentsMade, &m_strLastPayment, &m_strName})
        *s = Trimmed(*s);
    const std::string frequency = m_strFrequency == "N" ? std::to_string(m_nDays) : m_strFrequency;
    m_strRecord =
        InstallmentRecord({m_strClerk, m_strComment, m_strAccount, m_strExpiry, m_strAmount,
                           m_strZip, m_strAddress, count, m_strStartDate, frequency,
                           m_strPaymentsMade, m_strLastPayment, m_strName, m_strTax, m_strTracks});
    form_.m_strRecordBuffer = m_strRecord;
    form_.m_list.AppendRecord(m_strRecord);
    return true;
}

void CInstallmentPage::DeleteFocusedRow() {
    CInstallmentList& list = form_.m_list;
    list.DeleteRow(list.focused >= 0 ? list.focused : list.Count() - 1);
}

bool CInstallmentPage::OpenInstallmentFile() {
    open_ = false;
    bytes_.clear();
    if (form_.m_bPathValid) {
        const int fd = ::open(form_.m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char buffer[8192];
            bool ok = true;
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ok = n == 0;
                    break;
                }
                bytes_.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
            open_ = ok;
        }
    }
    if (!open_) ShowMessage(kInstallmentFileError, win32::kMbOk, {form_.m_strPath});
    writing_ = false;
    return open_;
}

void CInstallmentPage::ReadInstallmentFile() {
    if (open_) ReadInstallmentRows(bytes_, form_.m_list);
}

void CInstallmentPage::WriteInstallmentFile() {
    if (!open_) return;
    bytes_ = InstallmentFileBytes(form_.m_list);
    writing_ = true;
}

bool CInstallmentPage::CloseInstallmentFile() {
    if (!open_) return false;
    open_ = false;
    bool ok = true;
    if (writing_) {
        // The new rows go to a work file that takes the file's name only once it is whole.
        const int fd =
            win32::replace_file_durably_open(form_.m_strPath, bytes_, 0600, beforeRename);
        ok = fd >= 0;
        if (ok) ::close(fd);
        if (!ok) ShowMessage(kInstallmentFileError, win32::kMbOk, {form_.m_strPath});
    }
    writing_ = false;
    bytes_.clear();
    return ok;
}

}  // namespace station
