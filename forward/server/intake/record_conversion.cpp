#include "intake/record_conversion.h"

#include <cstdio>
#include <cstdlib>

#include "record/transaction_types.h"

namespace fwd {

std::unique_ptr<CTransactionRecord> CreateTransactionRecord(const CTransactionMessage& message,
                                                            RecordContext& context) {
    auto record = MakeClientTransaction(message.GetTransactionCode(), context);
    if (!record) return nullptr;
    if (auto* offline = dynamic_cast<COfflinePurchase*>(record.get()))
        offline->SetParentSequenceText(message.GetParentSequenceNumber());

    CTransactionRecord& r = *record;
    r.SetApprovalCode(message.GetApprovalCode());
    r.SetTransactionDate(message.GetTransactionDate());
    r.SetMerchantNumber(message.GetMerchantNumber());
    r.SetStoreNumber(message.GetStoreNumber());
    r.SetAccountNumber(message.GetAccountNumber());
    r.SetExpirationDate(message.GetExpirationDate());
    r.SetTrack1Data(message.GetTrack1Data());
    r.SetTrack2Data(message.GetTrack2Data());
    r.SetAccountDataSource(message.GetAccountDataSource());
    r.SetPurchaseAmount(message.GetPurchaseAmount());
    r.SetTotalPurchaseAmount(message.GetTotalPurchaseAmount());
    r.SetGroupID(static_cast<std::int32_t>(std::atol(message.GetGroupID())));
    r.SetDraftID(static_cast<std::int32_t>(std::atol(message.GetDraftID())));
    r.SetAddressVerificationField(message.GetAddressVerificationField());
    r.SetAddressVerificationResultCode(message.GetAddressVerificationResultCode());
    r.SetRetrievalReferenceNumber(message.GetRetrievalReferenceNumber());
    r.SetTransactionID(message.GetTransactionID());
    r.SetMultipleClearingSequenceNumber(message.GetMultipleClearingSequenceNumber());
    r.SetMultipleClearingSequenceCount(message.GetMultipleClearingSequenceCount());
    r.SetPurchaseIdentifier(message.GetPurchaseIdentifier());
    r.SetUserDefined1(message.GetUserDefined1());
    r.SetUserDefined2(message.GetUserDefined2());
    r.SetUserSequenceNumber(message.GetUserSequenceNumber());
    r.SetParentSequenceNumber(message.GetParentSequenceNumber());
    r.reply_form = kReplyWire;
    r.SetCardHolderIDCode(message.GetCardHolderIDCode());
    r.SetAuthorizationSourceCode(message.GetAuthorizationSourceCode());
    r.SetOptionalAmount(message.GetOptionalAmount());
    r.SetValidationCode(message.GetValidationCode());
    r.SetSubAccountNumber(message.GetSubAccountNumber());
    r.SetUserName(message.GetUserName());
    r.SetResponseCode(message.GetResponseCode());
    return record;
}

void FillReplyMessage(const CTransactionRecord& record, CTransactionMessage& message) {
    message.SetTransactionCode(record.GetTransactionCode());
    message.SetReturnStatus(record.GetReturnStatus());
    auto number = [](std::int32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
        return std::string(text);
    };
    const CTransactionRecord& r = record;
    message.SetResponseCode(r.GetResponseCode());
    message.SetApprovalCode(r.GetApprovalCode());
    message.SetAuthorizationResponseMessage(r.GetAuthorizationResponseMessage());
    message.SetTransactionDate(r.GetTransactionDate());
    message.SetTransactionTime(r.GetTransactionTime());
    message.SetMerchantNumber(r.GetMerchantNumber());
    message.SetStoreNumber(r.GetStoreNumber());
    message.SetAccountNumber(r.GetAccountNumber());
    message.SetExpirationDate(r.GetExpirationDate());
    message.SetTrack1Data(r.GetTrack1Data());
    message.SetTrack2Data(r.GetTrack2Data());
    message.SetAccountDataSource(r.GetAccountDataSource());
    message.SetCardType(r.GetCardType());
    message.SetPurchaseAmount(r.GetPurchaseAmount());
    message.SetTotalPurchaseAmount(r.GetTotalPurchaseAmount());
    message.SetGroupID(number(r.GetGroupID()));
    message.SetDraftID(number(r.GetDraftID()));
    message.SetAddressVerificationField(r.GetAddressVerificationField());
    message.SetUserDefined1(r.GetUserDefined1());
    message.SetUserDefined2(r.GetUserDefined2());
    message.SetUserSequenceNumber(r.GetUserSequenceNumber());
    message.SetParentSequenceNumber(r.GetParentSequenceNumber());
    message.SetAddressVerificationResultCode(r.GetAddressVerificationResultCode());
    message.SetRetrievalReferenceNumber(r.GetRetrievalReferenceNumber());
    message.SetTransactionID(r.GetTransactionID());
    message.SetValidationCode(r.GetValidationCode());
    message.SetCardHolderName(r.GetCardHolderName());
    message.SetMultipleClearingSequenceNumber(r.GetMultipleClearingSequenceNumber());
    message.SetMultipleClearingSequenceCount(r.GetMultipleClearingSequenceCount());
    message.SetPurchaseIdentifier(r.GetPurchaseIdentifier());
    message.SetSequenceNumber(r.GetSequenceNumber());
    message.SetCardHolderIDCode(r.GetCardHolderIDCode());
    message.SetAuthorizationSourceCode(r.GetAuthorizationSourceCode());
    message.SetOptionalAmount(r.GetOptionalAmount());
    message.SetSubAccountNumber(r.GetSubAccountNumber());
    message.SetUserName(r.GetUserName());
}

}  // namespace fwd
