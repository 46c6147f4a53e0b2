#ifndef YVCLNT32_H
#define YVCLNT32_H
/* The store-and-forward client library. A caller fills a parameter block, calls one export and
 * gets the server's return status (0 and above) or a negative status of the library's own; either
 * has a text through YVGetReturnStatusMessage or GetReturnStatusMessage.
 *
 * Blocks are the caller's: the library reads and writes them only during the call that was given
 * them, and keeps no state between calls, so calls may run on several threads at once. Text fields
 * hold zero-terminated texts; the largest text a field carries is one byte shorter than the field.
 * A field the library sends is read only within its bytes; a field it fills from a reply is cut to
 * fit and terminated. After a negative status the block is as the caller left it.
 *
 * Versioned exports (names beginning "YV") take a block whose first word, APIVersion, is 1 or 25
 * and selects its layout (the ...V1 or ...V25 record); any other word gives -100 and leaves the
 * block untouched. Version 25 blocks name the store (StoreName) and carry the session id (-1: no
 * session). Unversioned exports take the records without a suffix. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The current API version; YVGetCurrentAPIVersion returns it. */
#define YV_API_VERSION 25
/* A text buffer for the status texts must hold this many bytes. */
#define YV_STATUS_TEXT_SIZE 69

/* 423 bytes. */
typedef struct PassiveAuthorizationInfo {
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char PurchaseIdentifier[26];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
} PassiveAuthorizationInfo;

/* 496 bytes. */
typedef struct PassiveAuthorizationInfoV1 {
    int32_t APIVersion;
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char PurchaseIdentifier[26];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char CardHolderIDCode[2];
    char AuthorizationSourceCode[2];
} PassiveAuthorizationInfoV1;

/* 512 bytes. */
typedef struct PassiveAuthorizationInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char PurchaseIdentifier[26];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char CardHolderIDCode[2];
    char AuthorizationSourceCode[2];
    int32_t SessionId;
} PassiveAuthorizationInfoV25;

/* 416 bytes. */
typedef struct PassiveOnlineAuthorizationReversalInfo {
    char ApprovalCode[7];
    char TransactionDate[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char AccountDataSource[2];
    char PurchaseAmount[13];
    char TotalPurchaseAmount[13];
    char AddressVerificationField[30];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char ResponseCode[3];
    char AuthorizationResponseMessage[17];
    char CardType[5];
    char AddressVerificationResultCode[2];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
} PassiveOnlineAuthorizationReversalInfo;

/* 488 bytes. */
typedef struct PassiveOnlineAuthorizationReversalInfoV1 {
    int32_t APIVersion;
    char ApprovalCode[7];
    char TransactionDate[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char AccountDataSource[2];
    char PurchaseAmount[13];
    char TotalPurchaseAmount[13];
    char AddressVerificationField[30];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char CardHolderIDCode[2];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char ResponseCode[3];
    char AuthorizationResponseMessage[17];
    char CardType[5];
    char AddressVerificationResultCode[2];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char AuthorizationSourceCode[2];
} PassiveOnlineAuthorizationReversalInfoV1;

/* 508 bytes. */
typedef struct PassiveOnlineAuthorizationReversalInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char ApprovalCode[7];
    char TransactionDate[7];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char AccountDataSource[2];
    char PurchaseAmount[13];
    char TotalPurchaseAmount[13];
    char AddressVerificationField[30];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char CardHolderIDCode[2];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char ResponseCode[3];
    char AuthorizationResponseMessage[17];
    char CardType[5];
    char AddressVerificationResultCode[2];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char AuthorizationSourceCode[2];
    int32_t SessionId;
} PassiveOnlineAuthorizationReversalInfoV25;

/* 441 bytes. */
typedef struct ActivePurchaseInfo {
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
} ActivePurchaseInfo;

/* 524 bytes. */
typedef struct ActivePurchaseInfoV1 {
    int32_t APIVersion;
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char CardHolderIDCode[2];
    char AuthorizationSourceCode[2];
    char TotalPurchaseAmount[13];
} ActivePurchaseInfoV1;

/* 544 bytes. */
typedef struct ActivePurchaseInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char CardHolderIDCode[2];
    char AuthorizationSourceCode[2];
    char TotalPurchaseAmount[13];
    int32_t SessionId;
} ActivePurchaseInfoV25;

/* 448 bytes. */
typedef struct ActiveCreditCardReversalInfo {
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char AddressVerificationField[30];
    char PurchaseIdentifier[26];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountDataSource[2];
    char CardType[5];
    char PurchaseAmount[13];
    char GroupID[5];
    char DraftID[7];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
} ActiveCreditCardReversalInfo;

/* 488 bytes. */
typedef struct ActiveCreditCardReversalInfoV1 {
    int32_t APIVersion;
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char AddressVerificationField[30];
    char PurchaseIdentifier[26];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountDataSource[2];
    char CardType[5];
    char PurchaseAmount[13];
    char GroupID[5];
    char DraftID[7];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char CardHolderIDCode[2];
    char AuthorizationSourceCode[2];
} ActiveCreditCardReversalInfoV1;

/* 508 bytes. */
typedef struct ActiveCreditCardReversalInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char AddressVerificationField[30];
    char PurchaseIdentifier[26];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char AuthorizationResponseMessage[17];
    char TransactionDate[7];
    char TransactionTime[7];
    char AccountDataSource[2];
    char CardType[5];
    char PurchaseAmount[13];
    char GroupID[5];
    char DraftID[7];
    char AddressVerificationResultCode[2];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char CardHolderIDCode[2];
    char AuthorizationSourceCode[2];
    int32_t SessionId;
} ActiveCreditCardReversalInfoV25;

/* 454 bytes. */
typedef struct OfflinePurchaseInfo {
    char ApprovalCode[7];
    char TransactionDate[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char AddressVerificationResultCode[2];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char ResponseCode[3];
    char AuthorizationResponseMessage[17];
    char TransactionTime[7];
    char ExpirationDate[5];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
} OfflinePurchaseInfo;

/* 540 bytes. */
typedef struct OfflinePurchaseInfoV1 {
    int32_t APIVersion;
    char ApprovalCode[7];
    char TransactionDate[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char AddressVerificationResultCode[2];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char ResponseCode[3];
    char CardHolderIDCode[2];
    char AccountDataSource[2];
    char AuthorizationSourceCode[2];
    char OptionalAmount[13];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char AuthorizationResponseMessage[17];
    char TransactionTime[7];
    char ExpirationDate[5];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char CardHolderName[27];
    char SequenceNumber[13];
    char TotalPurchaseAmount[13];
} OfflinePurchaseInfoV1;

/* 556 bytes. */
typedef struct OfflinePurchaseInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char ApprovalCode[7];
    char TransactionDate[7];
    char AccountNumber[29];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char AddressVerificationResultCode[2];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char ResponseCode[3];
    char CardHolderIDCode[2];
    char AccountDataSource[2];
    char AuthorizationSourceCode[2];
    char OptionalAmount[13];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char AuthorizationResponseMessage[17];
    char TransactionTime[7];
    char ExpirationDate[5];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char CardHolderName[27];
    char SequenceNumber[13];
    char TotalPurchaseAmount[13];
    int32_t SessionId;
} OfflinePurchaseInfoV25;

/* 353 bytes. */
typedef struct OfflineReturnInfo {
    char TransactionDate[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ResponseCode[3];
    char ApprovalCode[7];
    char ExpirationDate[5];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
} OfflineReturnInfo;

/* 432 bytes. */
typedef struct OfflineReturnInfoV1 {
    int32_t APIVersion;
    char TransactionDate[7];
    char MerchantNumber[13];
    char StoreNumber[5];
    char AccountNumber[29];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char ExpirationDate[5];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char TotalPurchaseAmount[13];
} OfflineReturnInfoV1;

/* 452 bytes. */
typedef struct OfflineReturnInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char TransactionDate[7];
    char AccountNumber[29];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char OptionalAmount[13];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    char ResponseCode[3];
    char ApprovalCode[7];
    char ExpirationDate[5];
    char AccountDataSource[2];
    char CardType[5];
    char GroupID[5];
    char DraftID[7];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char CardHolderName[27];
    char SequenceNumber[13];
    char TotalPurchaseAmount[13];
    int32_t SessionId;
} OfflineReturnInfoV25;

/* 127 bytes. */
typedef struct AdjustDraftInfo {
    char MerchantNumber[13];
    char PurchaseAmount[13];
    char GroupID[5];
    char DraftID[7];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char SequenceNumber[13];
} AdjustDraftInfo;

/* 164 bytes. */
typedef struct AdjustDraftInfoV1 {
    int32_t APIVersion;
    char MerchantNumber[13];
    char PurchaseAmount[13];
    char GroupID[5];
    char DraftID[7];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char SequenceNumber[13];
} AdjustDraftInfoV1;

/* 188 bytes. */
typedef struct AdjustDraftInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char PurchaseAmount[13];
    char GroupID[5];
    char DraftID[7];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    char SequenceNumber[13];
    int32_t SessionId;
} AdjustDraftInfoV25;

/* 76 bytes. */
typedef struct PredialInfo {
    char MerchantNumber[13];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
} PredialInfo;

/* 112 bytes. */
typedef struct PredialInfoV1 {
    int32_t APIVersion;
    char MerchantNumber[13];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
} PredialInfoV1;

/* 136 bytes. */
typedef struct PredialInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    int32_t SessionId;
} PredialInfoV25;

/* 102 bytes. */
typedef struct ManualAuthorizationInfo {
    char MerchantNumber[13];
    char ApprovalCode[13];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
} ManualAuthorizationInfo;

/* 140 bytes. */
typedef struct ManualAuthorizationInfoV1 {
    int32_t APIVersion;
    char MerchantNumber[13];
    char ApprovalCode[13];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
} ManualAuthorizationInfoV1;

/* 156 bytes. */
typedef struct ManualAuthorizationInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char ApprovalCode[7];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char ParentSequenceNumber[13];
    char UserName[32];
    int32_t SessionId;
} ManualAuthorizationInfoV25;

/* 456 bytes. */
typedef struct LookupTransactionInfoV1 {
    int32_t APIVersion;
    char ParentSequenceNumber[13];
    char MerchantNumber[13];
    char StoreNumber[5];
    char ApprovalCode[7];
    char TransactionDate[7];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char AddressVerificationResultCode[2];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char ResponseCode[3];
    char CardHolderIDCode[2];
    char AccountDataSource[2];
    char TotalPurchaseAmount[13];
    char AuthorizationSourceCode[2];
    char OptionalAmount[13];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
} LookupTransactionInfoV1;

/* 496 bytes. */
typedef struct LookupTransactionInfoV25 {
    int32_t APIVersion;
    char StoreName[33];
    char ParentSequenceNumber[13];
    char MerchantNumber[13];
    char StoreNumber[5];
    char ApprovalCode[7];
    char TransactionDate[7];
    char AccountNumber[29];
    char ExpirationDate[5];
    char Track1Data[77];
    char Track2Data[38];
    char PurchaseAmount[13];
    char AddressVerificationField[30];
    char AddressVerificationResultCode[2];
    char MultipleClearingSequenceNumber[3];
    char MultipleClearingSequenceCount[3];
    char PurchaseIdentifier[26];
    char ResponseCode[3];
    char CardHolderIDCode[2];
    char AccountDataSource[2];
    char TotalPurchaseAmount[13];
    char AuthorizationSourceCode[2];
    char OptionalAmount[13];
    char RetrievalReferenceNumber[13];
    char TransactionID[16];
    char ValidationCode[5];
    char SubAccountNumber[17];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    int32_t SessionId;
} LookupTransactionInfoV25;

/* 652 bytes. */
typedef struct SessionInfo {
    int32_t APIVersion;
    char StoreName[33];
    char SessionUsername[257];
    char SessionPassword[257];
    char UserDefined1[21];
    char UserDefined2[21];
    char UserSequenceNumber[21];
    char UserName[32];
    int32_t SessionId;
} SessionInfo;

/* The exports, in the order of their ordinals (1 to 45). Callers find them by name. */
/* Transactions without a version word: the server is found by MerchantNumber in ppaddr.ini. */
int32_t PassiveAuthorization(PassiveAuthorizationInfo* info);                             /* 1 */
int32_t PassiveOnlineAuthorizationReversal(PassiveOnlineAuthorizationReversalInfo* info); /* 2 */
int32_t ActivePurchase(ActivePurchaseInfo* info);                                         /* 3 */
int32_t ActiveCreditCardReversal(ActiveCreditCardReversalInfo* info);                     /* 4 */
int32_t OfflinePurchase(OfflinePurchaseInfo* info);                                       /* 5 */
int32_t OfflineReturn(OfflineReturnInfo* info);                                           /* 6 */
int32_t AdjustDraft(AdjustDraftInfo* info);                                               /* 7 */
int32_t Predial(PredialInfo* info);                                                       /* 8 */
int32_t ManualAuthorization(ManualAuthorizationInfo* info);                               /* 9 */
/* Resets zero the whole block and return 0. */
int32_t ResetPassiveAuthorizationInfo(PassiveAuthorizationInfo* info); /* 10 */
int32_t ResetPassiveOnlineAuthorizationReversalInfo(
    PassiveOnlineAuthorizationReversalInfo* info);                             /* 11 */
int32_t ResetActivePurchaseInfo(ActivePurchaseInfo* info);                     /* 12 */
int32_t ResetActiveCreditCardReversalInfo(ActiveCreditCardReversalInfo* info); /* 13 */
int32_t ResetOfflinePurchaseInfo(OfflinePurchaseInfo* info);                   /* 14 */
int32_t ResetOfflineReturnInfo(OfflineReturnInfo* info);                       /* 15 */
int32_t ResetAdjustDraftInfo(AdjustDraftInfo* info);                           /* 16 */
int32_t ResetPredialInfo(PredialInfo* info);                                   /* 17 */
int32_t ResetManualAuthorizationInfo(ManualAuthorizationInfo* info);           /* 18 */
/* The status's text into text (YV_STATUS_TEXT_SIZE bytes at least); returns text. */
char* GetReturnStatusMessage(int32_t status, char* text); /* 19 */
/* Version 1: server by MerchantNumber, as above; version 25: by StoreName in the store list. */
int32_t YVPassiveAuthorization(void* info);               /* 20 */
int32_t YVPassiveOnlineAuthorizationReversal(void* info); /* 21 */
int32_t YVActivePurchase(void* info);                     /* 22 */
int32_t YVActiveCreditCardReversal(void* info);           /* 23 */
int32_t YVOfflinePurchase(void* info);                    /* 24 */
int32_t YVOfflineReturn(void* info);                      /* 25 */
int32_t YVAdjustDraft(void* info);                        /* 26 */
int32_t YVPredial(void* info);                            /* 27 */
int32_t YVManualAuthorization(void* info);                /* 28 */
/* Resets zero the layout the version word names and keep the word; another word zeroes the
 * version 1 size, word included. */
int32_t YVResetPassiveAuthorizationInfo(void* info);               /* 29 */
int32_t YVResetPassiveOnlineAuthorizationReversalInfo(void* info); /* 30 */
int32_t YVResetActivePurchaseInfo(void* info);                     /* 31 */
int32_t YVResetActiveCreditCardReversalInfo(void* info);           /* 32 */
int32_t YVResetOfflinePurchaseInfo(void* info);                    /* 33 */
int32_t YVResetOfflineReturnInfo(void* info);                      /* 34 */
int32_t YVResetAdjustDraftInfo(void* info);                        /* 35 */
int32_t YVResetPredialInfo(void* info);                            /* 36 */
int32_t YVResetManualAuthorizationInfo(void* info);                /* 37 */
char* YVGetReturnStatusMessage(int32_t status, char* text);        /* 38 */
int32_t YVLookupTransaction(void* info);                           /* 39 */
int32_t YVResetLookupTransactionInfo(void* info);                  /* 40 */
int32_t YVGetCurrentAPIVersion(void);                              /* 41 */
int32_t YVBeginSession(SessionInfo* info);                         /* 42 */
int32_t YVEndSession(SessionInfo* info);                           /* 43 */
/* Only a block whose version word is 25 is zeroed. */
void YVResetSessionInfo(SessionInfo* info); /* 44 */
/* Writes the block's fields to "yv.txt" in the current folder, card data masked; 0, -1 when the
 * file cannot be written, -100 for a version word other than 1 and 25. */
int32_t YVDllParameterInfoTest(void* info); /* 45 */

#ifdef __cplusplus
}
#endif

#endif
