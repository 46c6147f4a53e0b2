#include "record/transaction_types.h"

#include <cstdlib>

#include "config/store_lookup.h"

namespace fwd {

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

}  // namespace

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
    StoreLookup(*this);
    // No batch controller holds a current group yet: the group id stays 0 and is not sent.
    if (CarrierDevice* device = GetDevice()) SetDraftID(device->NextDraftId());
    SetRequestSequenceNumber(GetSequenceNumber());
    if (Has(TextField::AddressVerificationField)) SetTransactionType("MP");
    if (IsAmexAccount()) SetNoShowSpecialProgram("1");
    if (Has(TextField::PurchaseIdentifier)) SetPurchaseIdentifierFormat("1");
    if (Has(TextField::OptionalAmount)) SetOptionalAmountID("1");
    SetRequestedACI("Y");
}

// An approved purchase joins its store's current batch once batches are kept; until then no
// store has one.
void CActivePurchase::CompleteStep() { CompleteStampIfEmpty(*this); }

void COfflinePurchase::MakeDemonstrationResponse() {
    Completed(*this);
    StampNow();
    SetCardType("VISA");
    SetResponseCode("00");
}

void COfflinePurchase::CompleteStep() { CompleteStampIfEmpty(*this); }

void COfflineReturn::MakeDemonstrationResponse() {
    Completed(*this);
    StampNow();
    SetCardType("VISA");
    SetResponseCode("00");
}

void COfflineReturn::CompleteStep() { CompleteStampIfEmpty(*this); }

void CPredial::MakeDemonstrationResponse() { Completed(*this); }
void CManualAuthorization::MakeDemonstrationResponse() { Completed(*this); }

void CLookupTransaction::CompleteStep() {
    SetTransactionCode(kCodeLookup);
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
