#include "record/transaction_types.h"

#include <cstdlib>
#include <initializer_list>

#include "config/store_lookup.h"

namespace fwd {

void CompleteStampIfEmpty(CTransactionRecord& record);

namespace {

constexpr std::string_view kRefused = "      ";

struct EndingAnswer {
    std::string_view ending;
    bool needs_address;
    std::string_view response;
    std::string_view approval;
    std::string_view message;
    std::string_view address_result;
};

constexpr std::string_view kApproved = "PHONEY";

constexpr EndingAnswer kEndings[] = {
    {"09", true, "00", kApproved, "EXACT MATCH", "X"},
    {"10", true, "00", kApproved, "EXACT MATCH", "Y"},
    {"11", true, "00", kApproved, "ADDRESS MATCH", "A"},
    {"12", true, "00", kApproved, "ZIP MATCH", "W"},
    {"13", true, "00", kApproved, "ZIP MATCH", "Z"},
    {"14", true, "00", kApproved, "NO MATCH", "N"},
    {"15", true, "00", kApproved, "VER UNAVAILABLE", "U"},
    {"16", true, "00", kRefused, "RETRY", "R"},
    {"17", true, "00", kApproved, "ERROR INELIGIBLE", "E"},
    {"18", true, "00", kApproved, "SERV UNAVAILABLE", "S"},
    {"19", false, "85", kApproved, "CARD OK", "0"},
    {"20", false, "01", kRefused, "CALL", "0"},
    {"21", false, "02", kRefused, "CALL", "0"},
    {"22", false, "28", kRefused, "NO REPLY", "0"},
    {"23", false, "91", kRefused, "NO REPLY", "0"},
    {"24", false, "04", kRefused, "HOLD-CALL", "0"},
    {"25", false, "07", kRefused, "HOLD-CALL", "0"},
    {"26", false, "41", kRefused, "HOLD-CALL", "0"},
    {"27", false, "43", kRefused, "HOLD-CALL", "0"},
    {"28", false, "EA", kRefused, "ACCT LENGTH ERR", "0"},
    {"30", false, "13", kRefused, "AMOUNT ERROR", "0"},
    {"31", false, "EB", kRefused, "CHECK DIGIT ERR", "0"},
    {"32", false, "EC", kRefused, "CID FORMAT ERROR", "0"},
    {"33", false, "80", kRefused, "DATE ERROR", "0"},
    {"34", false, "05", kRefused, "DECLINE", "0"},
    {"35", false, "51", kRefused, "DECLINE", "0"},
    {"36", false, "N4", kRefused, "DECLINE", "0"},
    {"37", false, "61", kRefused, "DECLINE", "0"},
    {"38", false, "62", kRefused, "DECLINE", "0"},
    {"39", false, "65", kRefused, "DECLINE", "0"},
    {"40", false, "93", kRefused, "DECLINE", "0"},
    {"41", false, "81", kRefused, "ENCRYPTION ERROR", "0"},
    {"42", false, "06", kRefused, "ERROR XXXX", "0"},
    {"43", false, "92", kRefused, "INVALID ROUTING", "0"},
    {"44", false, "12", kRefused, "INVALID TRANS", "0"},
    {"45", false, "19", kRefused, "RE ENTER", "0"},
    {"46", false, "57", kRefused, "SERV NOT ALLOWED", "0"},
    {"47", false, "58", kRefused, "SERV NOT ALLOWED", "0"},
    {"48", false, "96", kRefused, "SYSTEM ERROR", "0"},
};

constexpr EndingAnswer kOtherwise = {"", false, "00", kApproved, "APPROVAL PHONEY", "0"};

// The common part of every demonstration answer.
void Completed(CTransactionRecord& record) {
    record.SetState(kStateCompleted);
    record.SetPresentationResponseCode("00");
}

// Fills the store-dependent fields from the store the merchant and store numbers name; a store
// the lookup does not find, or one without a controller, leaves them as they are.
long StoreLookup(CTransactionRecord& record) {
    RecordContext& context = record.GetContext();
    if (!context.config) return -1;
    const long store = FindStore(*context.config, record.GetMerchantNumber().substr(0, 12),
                                 record.GetStoreNumber());
    if (store < 0) return -1;
    std::string index;
    if (record.GetDevice() && record.GetDevice()->GetStoreIndex(store, index))
        record.SetMerchantIDSelector(index);
    return HasStoreController(*context.config, store) ? store : -1;
}

// The store's current batch and group on the record's posport into the record; the setters
// refuse -1, so with none the ids stay 0 and are not sent.
void TakeCurrentIds(CTransactionRecord& record, long store, bool batch) {
    BatchDirectory* batches = record.GetContext().batches;
    if (store < 0 || !batches) return;
    const int posport = record.GetPosportId();
    record.SetGroupID(batches->CurrentGroupId(store, posport));
    if (batch) record.SetBatchID(batches->CurrentBatchId(store, posport));
}

// A finished purchase or offline transaction that was accepted joins the batch it names.
void JoinBatch(CTransactionRecord& record, bool accepted) {
    CompleteStampIfEmpty(record);
    RecordContext& context = record.GetContext();
    if (!accepted || !context.config || !context.batches) return;
    const long store = FindStore(*context.config, record.GetMerchantNumber(),
                                 record.GetStoreNumber());
    if (store < 0 || !HasStoreController(*context.config, store)) return;
    context.batches->AddToBatch(store, record.GetBatchID(), record);
}

// Request items beyond plain tags.
constexpr int kCardData = -1;
constexpr int kCardDataNoExpiry = -2;
constexpr int kCardDataReversal = -3;

// The field a tag names; false for the numbers and for tags no text field has.
bool FieldByTag(int tag, TextField& field) {
    for (std::size_t i = 0; i < kTextFieldCount; ++i) {
        const auto f = static_cast<TextField>(i);
        if (FieldInfo(f).tag == tag) {
            field = f;
            return true;
        }
    }
    return false;
}

void AppendTag(CTransactionRecord& record, int tag) {
    TextField field;
    switch (tag) {
        case 50:
            record.AppendBatchID();
            return;
        case 51:
            record.AppendGroupID();
            return;
        case 65:
            record.AppendDraftID();
            return;
        case kCardData:
        case kCardDataNoExpiry:
        case kCardDataReversal: {
            const bool account = record.Has(TextField::AccountNumber);
            if (account && (tag != kCardData || record.Has(TextField::ExpirationDate))) {
                record.Append(TextField::AccountNumber);
                if (tag != kCardDataNoExpiry) record.Append(TextField::ExpirationDate);
            } else if (record.Has(TextField::Track1Data)) {
                record.Append(TextField::Track1Data);
            } else if (record.Has(TextField::Track2Data)) {
                record.Append(TextField::Track2Data);
            }
            return;
        }
        default:
            if (FieldByTag(tag, field)) record.Append(field);
    }
}

// Empty fields add nothing, so the "when present" tags of a body are plain entries here.
constexpr int kB10[] = {18, kCardData, 35, 40, 45, 46, 64, 72, 85, 88};
constexpr int kB13[] = {1,  3,  17, 18, kCardDataReversal, 34, 40, 44, 45, 46,
                        64, 72, 79, 80, 85,                88};
constexpr int kB20[] = {18, kCardData, 35, 40, 45, 46, 51, 64, 65, 72, 90, 91, 101, 110, 111, 85, 88};
constexpr int kB23[] = {18, kCardData, 51, 65, 72};
constexpr int kB25[] = {18, 0,  17, 34, 39, 1,  3,  kCardDataNoExpiry, 35, 40, 45, 46, 51, 64, 65, 75,
                        79, 80, 81, 90, 91, 101, 110, 111, 88, 85, 38};
constexpr int kB26[] = {3, 18, kCardDataNoExpiry, 40, 51, 64, 65, 88, 45, 46};
constexpr int kB45[] = {40, 51, 65};

constexpr int kT10[] = {0,  1,  2,  3,  4,  6,  7,  30, 31, 34, 35,
                        37, 40, 75, 79, 80, 81, 82, 17, 39, 38, 44};
constexpr int kT20[] = {0,  1,  2,  3,  4,  6,  7,  30, 31, 34, 35, 37,
                        40, 50, 75, 79, 80, 81, 82, 17, 39, 38, 44};
constexpr int kT23[] = {0,  1,  2,  3,  4,  6,  7,  30, 31, 34, 35,
                        37, 40, 50, 75, 79, 80, 81, 82, 17, 39, 38};
constexpr int kT25[] = {0, 1, 2, 3, 4, 6, 7, 30, 31, 34, 35, 37, 40, 50, 75, 79, 80, 81, 82, 38, 44};
constexpr int kT26[] = {0, 1, 2, 3, 4, 6, 7, 30, 31, 34, 35, 37, 40, 50, 75, 79, 80, 81, 82, 44};

constexpr int kB42[] = {51, 65};
constexpr int kB50[] = {50, 51};
constexpr int kB60[] = {50, 64};
constexpr int kB61[] = {50};
constexpr int kB70[] = {50, 71};
constexpr int kT60[] = {3, 4};
constexpr int kT61[] = {52, 3, 4, 53};
constexpr int kT70[] = {3, 4, 50, 51, 65, 30, 31, 40, 1, 6, 7, 18};
constexpr int kT72[] = {52, 3, 4, 53, 54, 55, 50, 6, 64};
constexpr int kT75[] = {52};

enum class Match { Code, Sequence, GroupAndDraft, Draft, Batch, Group, Details };
// How a response's fields are taken: only those it holds, or each listed one as it holds it
// (an absent text empties the field, an absent number or date keeps its value).
enum class Take { Present, Whole };

struct Format {
    std::int32_t code;
    std::span<const int> request;
    Match match;
    std::span<const int> take;
    bool offline;  // an unanswered response code follows the presentation code
    Take taking = Take::Present;
};

constexpr Format kFormats[] = {
    {kCodePassiveAuthorization, kB10, Match::Sequence, kT10, false},
    {kCodePassiveReversal, kB13, Match::Sequence, kT10, false},
    {kCodeActivePurchase, kB20, Match::Draft, kT20, false},
    {kCodeActiveReversal, kB23, Match::Sequence, kT23, false},
    {kCodeOfflinePurchase, kB25, Match::Sequence, kT25, true},
    {kCodeOfflineReturn, kB26, Match::Sequence, kT26, true},
    {kCodeAdjustDraft, kB45, Match::GroupAndDraft, {}, false},
    {kCodeSentManually, {}, Match::Code, {}, false},
    {kCodePredial, {}, Match::Code, {}, false},
    {kCodeRejectedItemAck, kB42, Match::GroupAndDraft, {}, false},
    {kCodeRejectedItemFinish, kB42, Match::GroupAndDraft, {}, false},
    {kCodeGroupOpen, kB50, Match::Group, {}, false},
    {kCodeBatchOpen, kB60, Match::Batch, kT60, false, Take::Whole},
    {kCodeBatchClose, kB61, Match::Batch, kT61, false, Take::Whole},
    {kCodeBatchCloseConfirm, kB61, Match::Batch, kT61, false, Take::Whole},
    {kCodeBatchRelease, kB61, Match::Batch, {}, false},
    {kCodeBatchDetails, kB70, Match::Details, kT70, false, Take::Whole},
    {kCodeSettleInquiry, kB70, Match::Details, kT72, false, Take::Whole},
    {kCodeSettleRequest, {}, Match::Code, kT75, false, Take::Whole},
};

const Format* FormatOf(std::int32_t code) {
    for (const Format& format : kFormats)
        if (format.code == code) return &format;
    return nullptr;
}

long TaggedNumber(int tag, std::span<const std::uint8_t> frame) {
    return std::atol(FindTaggedField(tag, frame).c_str());
}

}  // namespace

std::string BuildFormatRequest(CTransactionRecord& record) {
    record.BeginRequest();
    if (const Format* format = FormatOf(record.GetTransactionCode()))
        for (int tag : format->request) AppendTag(record, tag);
    return record.GetRequestBody();
}

bool MatchFormatResponse(const CTransactionRecord& record, std::span<const std::uint8_t> frame) {
    if (ResponseTransactionCode(frame) != LinkCode(record.GetTransactionCode())) return false;
    const Format* format = FormatOf(record.GetTransactionCode());
    switch (format ? format->match : Match::Code) {
        case Match::Code:
            return true;
        case Match::Sequence:
            return FindTaggedField(18, frame) == record.GetSequenceNumber();
        case Match::GroupAndDraft:
            return TaggedNumber(51, frame) == record.GetGroupID() &&
                   TaggedNumber(65, frame) == record.GetDraftID();
        case Match::Draft:
            return TaggedNumber(65, frame) == record.GetDraftID();
        case Match::Batch:
            return TaggedNumber(50, frame) == record.GetBatchID();
        case Match::Group:
            return TaggedNumber(51, frame) == record.GetGroupID();
        case Match::Details:
            if (record.GetBatchID() == 0) return record.Has(TextField::ItemSelector);
            return TaggedNumber(50, frame) == record.GetBatchID();
    }
    return false;
}

void TakeFormatResponse(CTransactionRecord& record, std::span<const std::uint8_t> frame) {
    if (frame.size() >= 18)
        record.SetPresentationResponseCode(
            std::string_view(reinterpret_cast<const char*>(frame.data()) + 16, 2));
    record.SetState(kStateCompleted);
    const Format* format = FormatOf(record.GetTransactionCode());
    if (!format) return;
    for (int tag : format->take) {
        const std::string value = FindTaggedField(tag, frame);
        if (value.empty() && format->taking == Take::Present) continue;
        const auto number = static_cast<std::int32_t>(std::atol(value.c_str()));
        TextField field;
        if (tag == 50)
            record.SetBatchID(number);
        else if (tag == 51 && format->taking == Take::Whole)
            record.SetGroupID(number);
        else if (tag == 65 && format->taking == Take::Whole)
            record.SetDraftID(number);
        else if (FieldByTag(tag, field))
            record.Set(field, value);
    }
    if (format->offline && record.GetResponseCode().empty())
        record.SetResponseCode(record.GetPresentationResponseCode() == "00" ? "00" : "--");
}

int LinkCode(std::int32_t code) { return code >= 100 ? kCodeSentManually : code; }

void MakeAuthorizationDemonstration(CTransactionRecord& record) {
    const std::string& account = record.GetAccountNumber();
    const std::string ending = account.size() < 2 ? account : account.substr(account.size() - 2);
    record.SetPresentationResponseCode("00");
    if (ending == "01" || ending == "02" || ending == "03") {
        record.SetState(kStateNoAck + (ending[1] - '1'));
        return;
    }
    record.SetState(kStateCompleted);
    if (ending == "06" || ending == "07" || ending == "08") {
        static constexpr std::string_view kCodes[] = {"FG", "FH", "TO"};
        record.SetPresentationResponseCode(kCodes[ending[1] - '6']);
        return;
    }
    record.StampNow();
    record.SetCardType("VISA");
    record.SetRetrievalReferenceNumber("000000000000");
    record.SetTransactionID("000000000000000");
    record.SetAccountDataSource("X");
    record.SetValidationCode("AA00");
    record.SetCardHolderIDCode("@");
    record.SetAuthorizationSourceCode("2");
    if (record.GetExpirationDate() == "1290") {
        record.SetResponseCode("54");
        record.SetApprovalCode(kRefused);
        record.SetAuthorizationResponseMessage("EXPIRED CARD");
        record.SetAddressVerificationResultCode("0");
        return;
    }
    const EndingAnswer* answer = &kOtherwise;
    for (const EndingAnswer& row : kEndings) {
        if (row.ending == ending &&
            (!row.needs_address || record.Has(TextField::AddressVerificationField))) {
            answer = &row;
            break;
        }
    }
    record.SetResponseCode(answer->response);
    record.SetApprovalCode(answer->approval);
    record.SetAuthorizationResponseMessage(answer->message);
    record.SetAddressVerificationResultCode(answer->address_result);
}

void CompleteStampIfEmpty(CTransactionRecord& record) {
    if (record.GetTransactionDate().empty() || record.GetTransactionTime().empty())
        record.StampNow();
}

void CPassiveAuthorization::PrepareForSending() {
    StoreLookup(*this);
    SetRequestSequenceNumber(GetSequenceNumber());
    if (Has(TextField::AddressVerificationField)) SetTransactionType("MP");
    if (std::atol(GetPurchaseAmount().c_str()) == 0) SetTransactionType("VC");
    if (Has(TextField::OptionalAmount)) SetOptionalAmountID("1");
    SetRequestedACI("Y");
}

namespace {

// The logged parent transaction into `parent`; false when there is none (or no log to ask).
bool LookupParent(CTransactionRecord& record, CTransactionRecord& parent) {
    TransactionLookup* lookup = record.GetContext().lookup;
    if (!lookup || !record.Has(TextField::ParentSequenceNumber)) return false;
    return lookup->LookupTransaction(parent, record.GetParentSequenceNumber());
}

// Fills each empty field of the list from the parent, through the setters.
void FillFromParent(CTransactionRecord& record, const CTransactionRecord& parent,
                    std::initializer_list<TextField> fields) {
    for (TextField field : fields)
        if (!record.Has(field) && parent.Has(field)) record.Set(field, parent.Get(field));
}


}  // namespace

void CPassiveOnlineAuthorizationReversal::PrepareForSending() {
    RecordContext& base = GetContext();
    RecordContext empty{nullptr, base.config, nullptr};
    CTransactionRecord parent(empty);
    if (LookupParent(*this, parent)) {
        using T = TextField;
        FillFromParent(*this, parent,
                       {T::CardHolderIDCode, T::AccountDataSource, T::AuthorizationSourceCode,
                        T::ApprovalCode, T::TransactionDate, T::AccountNumber, T::ExpirationDate});
        if (!Has(T::TotalPurchaseAmount))
            SetTotalPurchaseAmount(std::to_string(std::atol(parent.GetPurchaseAmount().c_str()) +
                                                  std::atol(parent.GetOptionalAmount().c_str())));
        FillFromParent(*this, parent,
                       {T::AddressVerificationField, T::RetrievalReferenceNumber, T::TransactionID,
                        T::SubAccountNumber});
    }
    StoreLookup(*this);
    SetRequestSequenceNumber(GetSequenceNumber());
    if (Has(TextField::OptionalAmount)) SetOptionalAmountID("1");
    SetRequestedACI("Y");
}

void COfflinePurchase::PrepareForSending() {
    RecordContext& base = GetContext();
    RecordContext empty{nullptr, base.config, nullptr};
    CTransactionRecord parent(empty);
    if (LookupParent(*this, parent)) {
        using T = TextField;
        FillFromParent(*this, parent,
                       {T::ResponseCode, T::CardHolderIDCode, T::AccountDataSource,
                        T::AuthorizationSourceCode, T::ApprovalCode, T::TransactionDate,
                        T::AccountNumber, T::PurchaseAmount, T::OptionalAmount,
                        T::AddressVerificationField, T::AddressVerificationResultCode,
                        T::RetrievalReferenceNumber, T::TransactionID, T::ValidationCode,
                        T::MultipleClearingSequenceNumber, T::MultipleClearingSequenceCount,
                        T::PurchaseIdentifier, T::SubAccountNumber, T::ReturnedACI});
    }
    TakeCurrentIds(*this, StoreLookup(*this), true);
    if (CarrierDevice* device = GetDevice()) SetDraftID(device->NextDraftId());
    SetRequestSequenceNumber(GetSequenceNumber());
    const auto blank = [](const std::string& text) {
        return text.find_first_not_of(' ') == std::string::npos;
    };
    if (blank(GetTransactionID())) SetTransactionID("000000000000000");
    if (blank(GetValidationCode())) SetValidationCode("    ");
    if (Has(TextField::AddressVerificationField) ||
        Has(TextField::AddressVerificationResultCode))
        SetTransactionType("MP");
    if (IsAmexAccount()) SetNoShowSpecialProgram("1");
    if (Has(TextField::PurchaseIdentifier)) SetPurchaseIdentifierFormat("1");
    if (Has(TextField::OptionalAmount)) SetOptionalAmountID("1");
    SetRequestedACI("Y");
}

void COfflineReturn::PrepareForSending() {
    RecordContext& base = GetContext();
    RecordContext empty{nullptr, base.config, nullptr};
    CTransactionRecord parent(empty);
    if (LookupParent(*this, parent)) {
        using T = TextField;
        FillFromParent(*this, parent,
                       {T::AccountNumber, T::ExpirationDate, T::TransactionDate, T::PurchaseAmount,
                        T::OptionalAmount});
    }
    TakeCurrentIds(*this, StoreLookup(*this), true);
    if (CarrierDevice* device = GetDevice()) SetDraftID(device->NextDraftId());
    SetRequestSequenceNumber(GetSequenceNumber());
    if (Has(TextField::OptionalAmount)) SetOptionalAmountID("1");
}

void CPassiveOnlineAuthorizationReversal::MakeDemonstrationResponse() {
    Completed(*this);
    const std::string& account = GetAccountNumber();
    if (account.ends_with("29")) {
        SetResponseCode("79");
        SetAuthorizationResponseMessage("ALREADY REVERSED");
        SetApprovalCode(kRefused);
    } else {
        SetResponseCode("00");
        SetAuthorizationResponseMessage("APPROVAL PHONEY");
        SetApprovalCode("PHONEY");
    }
    SetCardType("VISA");
}

void CActivePurchase::PrepareForSending() {
    TakeCurrentIds(*this, StoreLookup(*this), false);
    if (CarrierDevice* device = GetDevice()) SetDraftID(device->NextDraftId());
    SetRequestSequenceNumber(GetSequenceNumber());
    if (Has(TextField::AddressVerificationField)) SetTransactionType("MP");
    if (IsAmexAccount()) SetNoShowSpecialProgram("1");
    if (Has(TextField::PurchaseIdentifier)) SetPurchaseIdentifierFormat("1");
    if (Has(TextField::OptionalAmount)) SetOptionalAmountID("1");
    SetRequestedACI("Y");
}

void CActivePurchase::MakeDemonstrationResponse() {
    MakeAuthorizationDemonstration(*this);
    RecordContext& context = GetContext();
    if (GetState() != kStateCompleted || !context.config || !context.batches) return;
    const long store = FindStore(*context.config, GetMerchantNumber().substr(0, 12),
                                 GetStoreNumber());
    if (store >= 0) SetBatchID(context.batches->CurrentBatchId(store, GetPosportId()));
}

void CActivePurchase::CompleteStep() {
    JoinBatch(*this, GetResponseCode() == "00" || GetResponseCode() == "85");
}

void COfflinePurchase::MakeDemonstrationResponse() {
    Completed(*this);
    StampNow();
    SetCardType("VISA");
    SetResponseCode("00");
}

void COfflinePurchase::CompleteStep() { JoinBatch(*this, GetPresentationResponseCode() == "00"); }

void COfflineReturn::MakeDemonstrationResponse() {
    Completed(*this);
    StampNow();
    SetCardType("VISA");
    SetResponseCode("00");
}

void COfflineReturn::CompleteStep() { JoinBatch(*this, GetPresentationResponseCode() == "00"); }

void CPredial::MakeDemonstrationResponse() { Completed(*this); }

void CBatchMessage::MakeDemonstrationResponse() {
    Completed(*this);
    switch (GetTransactionCode()) {
        case kCodeBatchOpen:
        case kCodeBatchDetails:
            StampNow();
            break;
        case kCodeBatchClose:
        case kCodeBatchCloseConfirm:
            SetActionCode(GetTransactionCode() == kCodeBatchClose ? "C" : "R");
            StampNow();
            SetCDCBatchID("021");
            break;
        case kCodeSettleRequest:
            SetActionCode("L");
            break;
        case kCodeSettleInquiry:
            SetActionCode("S");
            StampNow();
            SetCDCBatchID("021");
            SetCDCResponseCode("GB");
            SetCDCResponseMessage("ACCEPTED 00021");
            SetMerchantNumber("401205000000");
            SetStoreNumber("0001");
            SetMerchantIDSelector("000");
            break;
        default:
            break;
    }
}
void CManualAuthorization::MakeDemonstrationResponse() { Completed(*this); }

void CLookupTransaction::CompleteStep() {
    SetTransactionCode(kCodeLookup);
    if (TransactionLookup* lookup = GetContext().lookup)
        lookup->LookupTransaction(*this, GetParentSequenceNumber());
    else
        SetPresentationResponseCode("XA");
}

std::unique_ptr<CTransactionRecord> MakeClientTransaction(std::int32_t code, RecordContext& c) {
    switch (code) {
        case kCodePassiveAuthorization:
            return std::make_unique<CPassiveAuthorization>(c);
        case kCodePassiveReversal:
            return std::make_unique<CPassiveOnlineAuthorizationReversal>(c);
        case kCodeActivePurchase:
            return std::make_unique<CActivePurchase>(c);
        case kCodeActiveReversal:
            return std::make_unique<CActiveCreditCardReversal>(c);
        case kCodeOfflinePurchase:
            return std::make_unique<COfflinePurchase>(c);
        case kCodeOfflineReturn:
            return std::make_unique<COfflineReturn>(c);
        case kCodeAdjustDraft:
            return std::make_unique<CAdjustDraft>(c);
        case kCodePredial:
            return std::make_unique<CPredial>(c);
        case kCodeManualAuthorization:
            return std::make_unique<CManualAuthorization>(c);
        case kCodeLookup:
            return std::make_unique<CLookupTransaction>(c);
        default:
            return nullptr;
    }
}

}  // namespace fwd
