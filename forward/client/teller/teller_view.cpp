#include "teller_view.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "common/store_information.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace teller {
namespace {

using win32::kIdYes;

enum class Src { Text, Digits, First };
struct Fill {
    const char* blockField;
    In field;
    Src src = Src::Text;
};

constexpr Fill kAuthorizationFill[] = {
    {"AccountNumber", In::AccountNumber},        {"ExpirationDate", In::ExpirationDate, Src::Digits},
    {"PurchaseAmount", In::Amount, Src::Digits}, {"AddressVerificationField", In::AddressVerification},
    {"PurchaseIdentifier", In::PurchaseIdentifier}, {"OptionalAmount", In::TaxAmount, Src::Digits},
    {"SubAccountNumber", In::PurchaseOrderNumber}};
constexpr Fill kOfflineFill[] = {
    {"AccountNumber", In::AccountNumber},
    {"ApprovalCode", In::ApprovalCode},
    {"TransactionDate", In::TransactionDate},
    {"PurchaseAmount", In::Amount, Src::Digits},
    {"AddressVerificationField", In::AddressVerification},
    {"AddressVerificationResultCode", In::AddressResultCode, Src::First},
    {"PurchaseIdentifier", In::PurchaseIdentifier},
    {"ParentSequenceNumber", In::ParentSequenceNumber},
    {"ResponseCode", In::ResponseCode},
    {"CardHolderIDCode", In::CardHolderIdCode},
    {"AuthorizationSourceCode", In::AuthorizationSourceCode},
    {"AccountDataSource", In::AccountDataSource},
    {"OptionalAmount", In::TaxAmount, Src::Digits},
    {"RetrievalReferenceNumber", In::RetrievalReference},
    {"TransactionID", In::TransactionId},
    {"ValidationCode", In::ValidationCode},
    {"SubAccountNumber", In::PurchaseOrderNumber}};
constexpr Fill kReversalFill[] = {
    {"ApprovalCode", In::ApprovalCode},
    {"TransactionDate", In::TransactionDate},
    {"AccountNumber", In::AccountNumber},
    {"ExpirationDate", In::ExpirationDate, Src::Digits},
    {"AccountDataSource", In::AccountDataSource},
    {"PurchaseAmount", In::NewAmount, Src::Digits},
    {"TotalPurchaseAmount", In::PreviousAmount, Src::Digits},
    {"AddressVerificationField", In::AddressVerification},
    {"RetrievalReferenceNumber", In::RetrievalReference},
    {"TransactionID", In::TransactionId},
    {"ParentSequenceNumber", In::ParentSequenceNumber},
    {"CardHolderIDCode", In::CardHolderIdCode},
    {"OptionalAmount", In::TaxAmount, Src::Digits},
    {"SubAccountNumber", In::PurchaseOrderNumber}};
constexpr Fill kReturnFill[] = {{"TransactionDate", In::TransactionDate},
                                {"AccountNumber", In::AccountNumber},
                                {"PurchaseAmount", In::Amount, Src::Digits},
                                {"OptionalAmount", In::TaxAmount, Src::Digits},
                                {"SubAccountNumber", In::PurchaseOrderNumber}};

// The reply field of each result.
constexpr const char* kResultSource[] = {
    "ApprovalCode", "AuthorizationResponseMessage", "TransactionDate", "TransactionTime",
    "CardType", "SequenceNumber", "AddressVerificationResultCode", "RetrievalReferenceNumber",
    "TransactionID", "AccountDataSource", "ValidationCode", "AuthorizationSourceCode",
    "CardHolderIDCode", "TotalPurchaseAmount", nullptr};
static_assert(std::size(kResultSource) == kResultCount);

constexpr Out kAuthorizationFilled[] = {
    Out::ApprovalCode, Out::AuthorizationMessage, Out::TransactionDate, Out::TransactionTime,
    Out::CardType, Out::SequenceNumber, Out::AddressResultCode, Out::RetrievalReference,
    Out::TransactionId, Out::AccountDataSource, Out::ValidationCode, Out::CardHolderIdCode,
    Out::AuthSourceCode};
constexpr Out kOfflineFilled[] = {Out::AuthorizationMessage, Out::TransactionTime, Out::CardType,
                                  Out::SequenceNumber, Out::RetrievalReference, Out::TransactionId,
                                  Out::ValidationCode, Out::AccountDataSource,
                                  Out::TotalPurchaseAmount};
constexpr Out kReversalFilled[] = {Out::ApprovalCode, Out::TransactionDate,
                                   Out::AuthorizationMessage, Out::CardType,
                                   Out::AddressResultCode, Out::SequenceNumber,
                                   Out::AccountDataSource, Out::RetrievalReference,
                                   Out::ValidationCode, Out::TransactionId, Out::AuthSourceCode};
constexpr Out kReturnFilled[] = {Out::TransactionDate, Out::CardType, Out::SequenceNumber,
                                 Out::AccountDataSource, Out::RetrievalReference,
                                 Out::ValidationCode, Out::TransactionId, Out::TotalPurchaseAmount};
constexpr Out kActiveFilled[] = {
    Out::ApprovalCode, Out::AuthorizationMessage, Out::TransactionDate, Out::TransactionTime,
    Out::CardType, Out::SequenceNumber, Out::AddressResultCode, Out::RetrievalReference,
    Out::TransactionId, Out::ValidationCode, Out::AccountDataSource, Out::AuthSourceCode,
    Out::CardHolderIdCode, Out::TotalPurchaseAmount};

struct TypeSend {
    BlockKind kind;
    std::span<const Fill> fill;
    std::span<const Out> filled;
    bool keepsDraft;
};
const TypeSend kSends[] = {
    {BlockKind::PassiveAuthorization, kAuthorizationFill, kAuthorizationFilled, false},
    {BlockKind::OfflinePurchase, kOfflineFill, kOfflineFilled, true},
    {BlockKind::PassiveReversal, kReversalFill, kReversalFilled, false},
    {BlockKind::Return, kReturnFill, kReturnFilled, true},
    {BlockKind::ActivePurchase, kAuthorizationFill, kActiveFilled, true},
};

bool IsSessionError(std::int32_t s) { return s >= 1000 && s <= 1009; }
bool IsApproved(const std::string& rc) { return rc == "00" || rc == "85"; }
bool IsReferral(const std::string& rc) { return rc == "01" || rc == "02"; }

void Warn(const std::string& text, const std::string& caption = {}) {
    win32::message_box(0, text, caption, win32::kMbOk | win32::kMbIconWarning);
}
bool AskYesNo(const std::string& text, const std::string& caption = {}) {
    return win32::message_box(0, text, caption, win32::kMbYesNo | win32::kMbIconQuestion) == kIdYes;
}

std::uint64_t NumberOf(const std::string& digits) {
    std::uint64_t n = 0;
    for (char c : digits) n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
}

}  // namespace

std::string TodayYymmdd() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(now.year % 100) + two(now.month) + two(now.day);
}

FormGeometry Geometry(int firstTop, int h, int typeBoxTop, std::size_t inputRows,
                      std::size_t resultRows) {
    FormGeometry g;
    for (std::size_t r = 0; r < inputRows; ++r) g.inputTops.push_back(firstTop + static_cast<int>(r) * h);
    g.typeBoxBottom = typeBoxTop + h * (static_cast<int>(inputRows) + 1) + h / 2;
    g.responseTop = g.typeBoxBottom + 5;
    g.responseBottom = g.responseTop + h * (static_cast<int>(resultRows) + 1) + 3 * h / 2;
    g.outerBottom = g.responseBottom + h / 2;
    for (std::size_t k = 0; k < resultRows; ++k)
        g.resultTops.push_back(g.responseTop + h + static_cast<int>(k) * h);
    return g;
}

CLoginDlg::CLoginDlg(const Exports& exports, std::string store, std::string user)
    : m_strStore(std::move(store)), m_strUser(std::move(user)), exports_(exports) {}

void CLoginDlg::OnInitDialog() {
    fwd::CStoreInformationMap map(fwd::kServerValueSize);
    map.LoadAll();
    m_stores.clear();
    for (auto p = map.GetFirstStorePosition(); p;) m_stores.push_back(map.GetNextStore(p)->GetStoreName());
    std::sort(m_stores.begin(), m_stores.end());
    m_nSelected = -1;
    for (std::size_t i = 0; i < m_stores.size(); ++i)
        if (strcasecmp(m_stores[i].c_str(), m_strStore.c_str()) == 0) {
            m_nSelected = static_cast<int>(i);
            break;
        }
    m_bFocusPassword = !m_strUser.empty();
}

bool CLoginDlg::OnOK() {
    Block block = NewBlock(BlockKind::Session, exports_);
    block.Set("StoreName", m_strStore);
    block.Set("SessionUsername", m_strUser);
    block.Set("SessionPassword", m_strPassword);
    block.Set("UserName", m_strUserName);
    const std::int32_t status = Call(block, exports_, "YVBeginSession");
    if (status != 0) {
        Warn("Login Failed.  " + exports_.statusText(status));
        m_bFocusPassword = m_bPasswordSelected = true;
        return false;
    }
    m_nSessionId = block.SessionId();
    return true;
}

CYvclientView::CYvclientView(Exports exports, TellerDialogs& dialogs, CTellerOptions& options)
    : exports_(std::move(exports)), dialogs_(dialogs), options_(options) {
    ReadOptions();
}

CYvclientView::~CYvclientView() { WaitForPredials(); }

std::string& CYvclientView::Value(In field) {
    // New Amount is the Amount box under another label.
    if (field == In::NewAmount) field = In::Amount;
    return inputs_[static_cast<std::size_t>(field)];
}
std::string& CYvclientView::ResultValue(Out field) { return results_[static_cast<std::size_t>(field)]; }

void CYvclientView::ReadOptions() {
    show_.details = options_.GetShowDetails();
    show_.purchasingCard = options_.GetShowPurchasingCardFields();
    for (int i = 0; i < 3; ++i) {
        show_.user[i] = options_.GetShowUser(i);
        userLabels_[static_cast<std::size_t>(i)] = options_.GetUserLabel(i);
    }
    sendPredial_ = options_.GetSendPredial();
    predialField_ = options_.GetPredialField();
}

void CYvclientView::OnInitialUpdate() {
    Value(In::MerchantName) = options_.GetMruMerchantName();
    userName_ = TellerUserName(options_.GetProbeAddress());
    dialogs_.ShowValues();
    if (options_.GetLoginAtStartup()) OnLogin();
}

void CYvclientView::FillStoreList() {
    fwd::CStoreInformationMap map(fwd::kServerValueSize);
    map.LoadAll();
    storeNames_.clear();
    storeServers_.clear();
    for (auto p = map.GetFirstStorePosition(); p;) {
        const fwd::CStoreInformation* s = map.GetNextStore(p);
        storeNames_.push_back(s->GetStoreName());
        storeServers_[s->GetStoreName()] = s->GetServerAddress();
    }
    std::sort(storeNames_.begin(), storeNames_.end());
}

void CYvclientView::Layout(TxType type, bool emptyValues) {
    open_ = type;
    rows_ = InputRows(type, show_);
    resultRows_ = ResultRows(type, show_);
    if (emptyValues) {
        EmptyInputs();
        EmptyResults();
    }
    dialogs_.LayoutType();
}

void CYvclientView::EmptyInputs() {
    for (int i = 0; i < kInputCount; ++i)
        if (static_cast<In>(i) != In::MerchantName) inputs_[static_cast<std::size_t>(i)].clear();
}
void CYvclientView::EmptyResults() {
    for (std::string& r : results_) r.clear();
}

void CYvclientView::OpenType(TxType type) {
    Layout(type, true);
    submitted_ = false;
    dialogs_.ShowValues();
    Focus(In::AccountNumber, false);
}

void CYvclientView::RelayoutKeepingValues() {
    if (!open_) return;
    const auto saved = inputs_;
    Layout(*open_, true);
    inputs_ = saved;
    const In users[] = {In::User1, In::User2, In::UserSequence};
    for (int i = 0; i < 3; ++i)
        if (!show_.user[i]) Value(users[i]).clear();
    dialogs_.ShowValues();
}

void CYvclientView::ToggleDetails() {
    show_.details = !show_.details;
    options_.SetShowDetails(show_.details);
    RelayoutKeepingValues();
}
void CYvclientView::TogglePurchasingCard() {
    show_.purchasingCard = !show_.purchasingCard;
    options_.SetShowPurchasingCardFields(show_.purchasingCard);
    RelayoutKeepingValues();
}

void CYvclientView::OnClear() {
    EmptyInputs();
    m_nLastStatus = 0;
    EmptyResults();
    submitted_ = false;
    dialogs_.ShowValues();
    Focus(In::AccountNumber, false);
}

void CYvclientView::OnClose() {
    open_.reset();
    rows_.clear();
    resultRows_.clear();
    EmptyInputs();
    dialogs_.LayoutType();
    dialogs_.ShowValues();
}

void CYvclientView::OnInputChanged(In field) {
    if (field != In::AuthorizationSourceCode && field != In::MerchantName &&
        field != In::AddressResultCode && field != In::AccountDataSource)
        submitted_ = false;
}

void CYvclientView::OnLeaveField(In field) {
    std::string& text = Value(field);
    switch (Input(field).leave) {
        case OnLeave::Amount:
        case OnLeave::PreviousAmount: {
            const std::string digits = Digits(text, 12);
            if (!digits.empty())
                text = FormatCents(NumberOf(digits));
            else if (Input(field).leave == OnLeave::Amount)
                text.clear();
            break;
        }
        case OnLeave::ExpirationDate: {
            const std::string digits = Digits(text, 4);
            if (digits.empty()) {
                text.clear();
                break;
            }
            const int n = static_cast<int>(NumberOf(digits));
            bool truncated = false;
            text = FormatExpirationDate(n / 100, n % 100, truncated);
            if (truncated)
                win32::message_box(0, "Warning, Date Truncated.", "Expiration Date", win32::kMbOk);
            break;
        }
        case OnLeave::PurchaseIdentifier:
            text = ApplyMask(text, std::string(25, '*'));
            break;
        case OnLeave::None:
            break;
    }
    dialogs_.ShowValues();
    SendPredialIfDue(field);
}

bool CYvclientView::TakeValues() {
    for (const InputField& f : Inputs()) {
        if (!f.max || f.field == In::NewAmount) continue;
        if (Value(f.field).size() > static_cast<std::size_t>(f.max)) {
            Warn("Please enter no more than " + std::to_string(f.max) + " characters.");
            Focus(f.field, true);
            return false;
        }
    }
    return true;
}

bool CYvclientView::CheckRequiredFields() {
    if (!open_) return false;
    Value(In::PurchaseIdentifier) = ApplyMask(Value(In::PurchaseIdentifier), std::string(25, '*'));
    dialogs_.ShowValues();
    SendPredialIfDue(In::PurchaseIdentifier);
    if (!TakeValues()) return false;
    for (const LayoutRow& row : Type(*open_).inputs) {
        if (!row.required) continue;
        const std::string& v = Value(row.field);
        const char* message = nullptr;
        if (row.field == In::ApprovalCode) {
            if (v.size() != 6) message = "Approval code must be 6 digits.";
        } else if (row.field == In::TransactionDate) {
            if (v.size() != 6) message = "Transaction Date must be in the form YYMMDD.";
        } else if (v.empty()) {
            message = "This field must contain data.";
        }
        if (message) {
            win32::message_box(0, message, {}, win32::kMbOk);
            Focus(row.field, true);
            return false;
        }
    }
    return true;
}

void CYvclientView::OnSend() {
    if (!open_ || !TakeValues()) return;
    if (submitted_ &&
        win32::message_box(0, "You are about to duplicate the previous transaction. \nDo you want to continue?",
                           "WARNING", win32::kMbYesNo | win32::kMbIconWarning) != kIdYes)
        return;
    EmptyResults();
    dialogs_.ShowValues();
    if (!CheckRequiredFields()) return;
    const TxType type = *open_;
    SendTransaction(type);
    dialogs_.ShowValues();
    FollowUp(type);
    dialogs_.FocusClearButton();
    submitted_ = true;
}

std::int32_t CYvclientView::SendOnce(TxType type) {
    const TypeSend& send = kSends[static_cast<int>(type)];
    if (type == TxType::Return) Value(In::TransactionDate) = TodayYymmdd();
    Block block = NewBlock(send.kind, exports_);
    block.Set("StoreName", Value(In::MerchantName));
    block.SetSessionId(sessionId_);
    block.Set("UserName", userName_);
    block.Set("UserDefined1", Value(In::User1));
    block.Set("UserDefined2", Value(In::User2));
    block.Set("UserSequenceNumber", Value(In::UserSequence));
    for (const Fill& f : send.fill) {
        const std::string& v = Value(f.field);
        block.Set(f.blockField, f.src == Src::Digits ? Digits(v) : f.src == Src::First ? v.substr(0, 1) : v);
    }
    const std::int32_t status = Call(block, exports_);
    m_nLastStatus = status;
    ResultValue(Out::ReturnMessage) = exports_.statusText(status);
    for (Out out : send.filled) ResultValue(out) = block.Get(kResultSource[static_cast<int>(out)]);
    if (type == TxType::OfflinePurchase) ResultValue(Out::ApprovalCode) = Value(In::ApprovalCode);
    m_strResponseCode = block.Get("ResponseCode");
    if (send.keepsDraft) {
        m_strGroupId = block.Get("GroupID");
        m_strDraftId = block.Get("DraftID");
    }
    return status;
}

std::int32_t CYvclientView::SendTransaction(TxType type) {
    if (!EnsureSession()) return -1;
    const std::int32_t status = SendOnce(type);
    if (!IsSessionError(status)) return status;
    dialogs_.ShowValues();
    return HandleSessionError(status, [this, type] { return SendOnce(type); });
}

std::int32_t CYvclientView::HandleSessionError(std::int32_t status,
                                               const std::function<std::int32_t()>& resend) {
    if (status == 1002 || status == 1003) DropCurrentRecord();
    if (status != 1002 && status != 1003) {
        win32::message_box(0, "Insufficient privliges to perform this transaction", {},
                           win32::kMbOk | win32::kMbIconError);
        return status;
    }
    const char* question = status == 1003
                               ? "Your current session has timed out.  Would you like to log in again?"
                               : "Your current session is invalid.  Would you like to log in again?";
    if (!AskYesNo(question) || !EnsureSession()) return status;
    if (!AskYesNo("Would you like to submit the current transaction again?")) return status;
    const std::int32_t again = resend();
    dialogs_.ShowValues();
    return IsSessionError(again) ? HandleSessionError(again, resend) : again;
}

std::int32_t CYvclientView::ManualAuthorization() {
    Block block = NewBlock(BlockKind::ManualAuthorization, exports_);
    block.Set("StoreName", Value(In::MerchantName));
    block.SetSessionId(sessionId_);
    block.Set("UserName", userName_);
    block.Set("ApprovalCode", ResultValue(Out::ApprovalCode));
    block.Set("ParentSequenceNumber", ResultValue(Out::SequenceNumber));
    dialogs_.EnableForm(false);
    const std::int32_t status = Call(block, exports_);
    dialogs_.EnableForm(true);
    m_nLastStatus = status;
    ResultValue(Out::ReturnMessage) = exports_.statusText(status);
    dialogs_.ShowValues();
    return status;
}

void CYvclientView::SetAddressResult(const std::string& code) {
    for (const char* line : AddressResultCodes())
        if (!code.empty() && std::string(line).rfind(code, 0) == 0) {
            Value(In::AddressResultCode) = line;
            return;
        }
    Value(In::AddressResultCode) = code;
}

void CYvclientView::FollowUp(TxType type) {
    const auto sendAs = [this](TxType as, TxType back) {
        dialogs_.ShowValues();
        open_ = as;
        SendTransaction(as);
        dialogs_.ShowValues();
        open_ = back;
    };
    if (type == TxType::ActivePurchase) {
        if (!IsReferral(m_strResponseCode)) return;
        std::string code;
        if (!dialogs_.Call(code)) return;
        ResultValue(Out::ApprovalCode) = code;
        ResultValue(Out::AuthorizationMessage) = "MANUAL AUTH";
        Value(In::ApprovalCode) = code;
        Value(In::TransactionDate) = ResultValue(Out::TransactionDate);
        SetAddressResult(ResultValue(Out::AddressResultCode));
        Value(In::ParentSequenceNumber) = ResultValue(Out::SequenceNumber);
        sendAs(TxType::OfflinePurchase, TxType::ActivePurchase);
        return;
    }
    if (type != TxType::PassiveAuthorization) return;
    if (NumberOf(Digits(Value(In::Amount))) == 0) return;
    bool approved = IsApproved(m_strResponseCode);
    if (IsReferral(m_strResponseCode)) {
        std::string code;
        if (!dialogs_.Call(code)) return;
        ResultValue(Out::ApprovalCode) = code;
        ResultValue(Out::AuthorizationMessage) = "MANUAL AUTH";
        std::int32_t status = ManualAuthorization();
        if (IsSessionError(status))
            status = HandleSessionError(status, [this] { return ManualAuthorization(); });
        approved = status == 0;
    }
    if (!approved) return;
    const int choice =
        dialogs_.AuthorizationSuccessful(ResultValue(Out::ApprovalCode), ResultValue(Out::AuthorizationMessage));
    if (choice == 1) {
        Value(In::ApprovalCode) = ResultValue(Out::ApprovalCode);
        Value(In::TransactionDate) = ResultValue(Out::TransactionDate);
        SetAddressResult(ResultValue(Out::AddressResultCode));
        Value(In::CardHolderIdCode) = ResultValue(Out::CardHolderIdCode);
        Value(In::ParentSequenceNumber) = ResultValue(Out::SequenceNumber);
        Value(In::AccountDataSource) = ResultValue(Out::AccountDataSource);
        Value(In::AuthorizationSourceCode) = ResultValue(Out::AuthSourceCode);
        Value(In::RetrievalReference) = ResultValue(Out::RetrievalReference);
        Value(In::TransactionId) = ResultValue(Out::TransactionId);
        Value(In::ValidationCode) = ResultValue(Out::ValidationCode);
        sendAs(TxType::OfflinePurchase, TxType::PassiveAuthorization);
    } else if (choice == 2) {
        Value(In::ApprovalCode) = ResultValue(Out::ApprovalCode);
        Value(In::TransactionDate) = ResultValue(Out::TransactionDate);
        SetAddressResult(ResultValue(Out::AddressResultCode));
        Value(In::ParentSequenceNumber) = ResultValue(Out::SequenceNumber);
        Value(In::PreviousAmount) = Value(In::Amount);
        Value(In::RetrievalReference) = ResultValue(Out::RetrievalReference);
        Value(In::TransactionId) = ResultValue(Out::TransactionId);
        Value(In::AccountDataSource) = ResultValue(Out::AccountDataSource);
        Value(In::Amount) = "0";
        Value(In::CardHolderIdCode) = ResultValue(Out::CardHolderIdCode);
        sendAs(TxType::PassiveReversal, TxType::PassiveAuthorization);
        Value(In::PreviousAmount).clear();
        Value(In::ParentSequenceNumber).clear();
        dialogs_.ShowValues();
    }
}

void CYvclientView::OnLookup() {
    if (!open_ || !TakeValues()) return;
    std::string sequence;
    if (!dialogs_.Lookup(sequence)) return;
    if (!EnsureSession()) return;
    Block block = NewBlock(BlockKind::Lookup, exports_);
    block.Set("StoreName", Value(In::MerchantName));
    block.SetSessionId(sessionId_);
    block.Set("ParentSequenceNumber", sequence);
    const std::int32_t status = Call(block, exports_);
    if (status != 0) {
        Warn("Could not find transaction for " + sequence + "\nReason - " + exports_.statusText(status));
        return;
    }
    const struct {
        In field;
        const char* source;
    } copies[] = {{In::AccountNumber, "AccountNumber"},
                  {In::AddressVerification, "AddressVerificationField"},
                  {In::ApprovalCode, "ApprovalCode"},
                  {In::ExpirationDate, "ExpirationDate"},
                  {In::PurchaseIdentifier, "PurchaseIdentifier"},
                  {In::RetrievalReference, "RetrievalReferenceNumber"},
                  {In::TransactionId, "TransactionID"},
                  {In::User1, "UserDefined1"},
                  {In::User2, "UserDefined2"},
                  {In::UserSequence, "UserSequenceNumber"},
                  {In::AccountDataSource, "AccountDataSource"},
                  {In::AuthorizationSourceCode, "AuthorizationSourceCode"},
                  {In::CardHolderIdCode, "CardHolderIDCode"},
                  {In::TaxAmount, "OptionalAmount"},
                  {In::ResponseCode, "ResponseCode"},
                  {In::PurchaseOrderNumber, "SubAccountNumber"},
                  {In::ValidationCode, "ValidationCode"},
                  {In::TransactionDate, "TransactionDate"}};
    for (const auto& c : copies) Value(c.field) = block.Get(c.source);
    Value(In::ParentSequenceNumber) = sequence;
    SetAddressResult(block.Get("AddressVerificationResultCode"));
    if (*open_ == TxType::PassiveReversal) {
        Value(In::PreviousAmount) = FormatCents(NumberOf(Digits(block.Get("PurchaseAmount"))) +
                                                NumberOf(Digits(block.Get("OptionalAmount"))));
        Value(In::Amount) = "$0.00";
        Value(In::TaxAmount) = "$0.00";
    } else {
        Value(In::Amount) = block.Get("PurchaseAmount");
        Value(In::PreviousAmount) = block.Get("TotalPurchaseAmount");
    }
    dialogs_.ShowValues();
}

bool CYvclientView::SendPredialIfDue(In field) {
    if (!open_ || !sendPredial_ || destroyed_ || field == In::AccountDataSource) return false;
    const std::size_t r = rows_.size();
    if (r == 0) return false;
    const std::size_t p = predialField_ < 0 ? 0 : static_cast<std::size_t>(predialField_);
    const std::size_t target = p < r ? r - p - 1 : 0;
    if (rows_[target] != field) return false;
    auto block = std::make_shared<Block>(NewBlock(BlockKind::Predial, exports_));
    block->Set("StoreName", Value(In::MerchantName));
    block->Set("UserDefined1", Value(In::User1));
    block->Set("UserDefined2", Value(In::User2));
    block->Set("UserSequenceNumber", Value(In::UserSequence));
    block->Set("UserName", userName_);
    block->SetSessionId(sessionId_);
    predials_.emplace_back([exports = exports_, block] { Call(*block, exports); });
    return true;
}

void CYvclientView::WaitForPredials() {
    for (std::thread& t : predials_)
        if (t.joinable()) t.join();
    predials_.clear();
}

std::string CYvclientView::ServerOf(const std::string& store) const {
    const auto it = storeServers_.find(store);
    return it == storeServers_.end() ? std::string() : it->second;
}

void CYvclientView::AddRecord(const CLoginDlg& dlg) {
    SessionRecord record{ServerOf(dlg.m_strStore), dlg.m_strUser, dlg.m_strPassword, dlg.m_nSessionId};
    sessionId_ = record.sessionId;
    sessions_[record.serverAddress] = std::move(record);
    dialogs_.Indicator(true);
}

void CYvclientView::OnLogin() {
    if (!TakeValues()) return;
    CLoginDlg dlg(exports_, Value(In::MerchantName), userName_);
    if (!dialogs_.Login(dlg)) return;
    AddRecord(dlg);
}

bool CYvclientView::EnsureSession() {
    if (!TakeValues()) return false;
    const std::string store = Value(In::MerchantName);
    const std::string server = ServerOf(store);
    Block probe = NewBlock(BlockKind::Session, exports_);
    probe.Set("StoreName", store);
    const std::int32_t status = Call(probe, exports_, "YVBeginSession");
    if (status == 0 || status == -15) return true;
    if (sessions_.count(server)) return true;
    CLoginDlg dlg(exports_, store, userName_);
    if (!dialogs_.Login(dlg)) return false;
    AddRecord(dlg);
    return true;
}

void CYvclientView::DropCurrentRecord() {
    sessions_.erase(ServerOf(Value(In::MerchantName)));
    if (sessions_.empty()) dialogs_.Indicator(false);
}

void CYvclientView::CloseAllSessions() {
    if (sessions_.empty()) return;
    std::unique_ptr<fwd::CProgressDlg> progress = dialogs_.Progress();
    progress->SetRange(0, static_cast<std::int32_t>(sessions_.size()));
    progress->SetStep(1);
    progress->Create(dialogs_.MainWindow());
    while (!sessions_.empty()) {
        const SessionRecord record = sessions_.begin()->second;
        sessions_.erase(sessions_.begin());
        for (const auto& [store, server] : storeServers_) {
            if (server != record.serverAddress) continue;
            Block block = NewBlock(BlockKind::Session, exports_);
            block.Set("StoreName", store);
            block.Set("SessionUsername", record.userName);
            block.Set("SessionPassword", record.password);
            block.Set("UserName", userName_);
            block.SetSessionId(record.sessionId);
            Call(block, exports_, "YVEndSession");
            break;
        }
        progress->StepIt();
    }
    progress->DestroyWindow();
    dialogs_.Indicator(false);
}

void CYvclientView::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    CloseAllSessions();
    options_.SetMruMerchantName(Value(In::MerchantName));
    WaitForPredials();
}

}  // namespace teller
