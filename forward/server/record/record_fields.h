#pragma once
// The text fields of a transaction record: name, longest value its setter takes (0: no limit),
// tag in processor bodies and responses (-1: none), id in the client/server wire message (-1:
// none) and the transaction table's column it is logged to (empty: not logged by itself).
// TRANSACTION_DATE_TIME takes the date and the time together.
#define TESSARO_RECORD_TEXT_FIELDS(F)                                            \
    F(SequenceNumber, 0, -1, 1003, "TESSARO_SEQUENCE_NUMBER")                    \
    F(PresentationResponseCode, 2, -1, -1, "PRESENTATION_RESPONSE_CODE")         \
    F(ResponseCode, 2, 0, 0, "AUTHORIZATION_RESPONSE_CODE")                      \
    F(ApprovalCode, 6, 1, 1, "APPROVAL_CODE")                                    \
    F(AuthorizationResponseMessage, 16, 2, 2, "AUTHORIZATION_RESPONSE_MSG")      \
    F(TransactionDate, 6, 3, 3, "TRANSACTION_DATE_TIME")                         \
    F(TransactionTime, 6, 4, 4, "")                                              \
    F(MerchantNumber, 12, 6, 6, "MERCHANT_NUMBER")                               \
    F(StoreNumber, 4, 7, 7, "STORE_NUMBER")                                      \
    F(CardHolderIDCode, 1, 17, 17, "CARD_HOLDER_ID_CODE")                        \
    F(RequestSequenceNumber, 12, 18, -1, "")                                     \
    F(AccountNumber, 28, 30, 30, "ACCOUNT_NUMBER")                               \
    F(ExpirationDate, 4, 31, 31, "EXPIRATION_DATE")                              \
    F(Track1Data, 76, 32, 32, "")                                                \
    F(Track2Data, 37, 33, 33, "")                                                \
    F(AccountDataSource, 1, 34, 34, "ACCOUNT_DATA_SOURCE")                       \
    F(TransactionType, 2, 35, -1, "TRANSACTION_TYPE")                            \
    F(CardType, 4, 37, 37, "CARD_TYPE")                                          \
    F(ReturnedACI, 38, 38, -1, "RETURNED_ACI")                                   \
    F(AuthorizationSourceCode, 39, 39, 39, "AUTHORIZATION_SOURCE_CODE")          \
    F(PurchaseAmount, 12, 40, 40, "PURCHASE_AMOUNT")                             \
    F(TotalPurchaseAmount, 12, 44, 44, "TOTAL_PURCHASE_AMOUNT")                  \
    F(OptionalAmount, 12, 45, 45, "OPTIONAL_AMOUNT")                             \
    F(OptionalAmountID, 1, 46, -1, "OPTIONAL_AMOUNT_ID")                         \
    F(ActionCode, 1, 52, -1, "")                                                 \
    F(CDCBatchID, 3, 53, -1, "")                                                 \
    F(CDCResponseCode, 2, 54, -1, "")                                            \
    F(CDCResponseMessage, 30, 55, -1, "")                                        \
    F(MerchantIDSelector, 3, 64, -1, "MERCHANT_ID_SELECTOR")                     \
    F(ItemSelector, 1, 71, -1, "")                                               \
    F(AddressVerificationField, 29, 72, 72, "ADDRESS_VERIFICATION_FIELD")        \
    F(AddressVerificationResultCode, 1, 75, 75, "ADDRESS_VERIFICATION_RESULT")   \
    F(RetrievalReferenceNumber, 12, 79, 79, "RETRIEVAL_REFERENCE_NUMBER")        \
    F(TransactionID, 15, 80, 80, "TRANSACTION_ID")                               \
    F(ValidationCode, 4, 81, 81, "VALIDATION_CODE")                              \
    F(CardHolderName, 26, 82, 82, "CARD_HOLDER_NAME")                            \
    F(RequestedACI, 1, 85, -1, "REQUESTED_ACI")                                  \
    F(SubAccountNumber, 16, 88, 88, "SUB_ACCOUNT_NUMBER")                        \
    F(MultipleClearingSequenceNumber, 2, 90, 90, "MULTIPLE_CLEARING_SEQ_NUMBER") \
    F(MultipleClearingSequenceCount, 2, 91, 91, "MULTIPLE_CLEARING_SEQ_COUNT")   \
    F(NoShowSpecialProgram, 1, 101, -1, "NO_SHOW_SPECIAL_PROGRAM")               \
    F(PurchaseIdentifierFormat, 1, 110, -1, "PURCHASE_IDENTIFIER_FORMAT")        \
    F(PurchaseIdentifier, 25, 111, 111, "PURCHASE_IDENTIFIER")                   \
    F(UserDefined1, 20, -1, 1000, "USER_DEFINED_1")                              \
    F(UserDefined2, 20, -1, 1001, "USER_DEFINED_2")                              \
    F(UserSequenceNumber, 20, -1, 1002, "USER_SEQUENCE_NUMBER")                  \
    F(ParentSequenceNumber, 12, -1, 1004, "PARENT_SEQUENCE_NUMBER")              \
    F(UserName, 31, -1, 2000, "USER_NAME")
