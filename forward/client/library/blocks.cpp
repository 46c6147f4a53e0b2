#include "blocks.h"

#include <algorithm>
#include <cstring>

namespace yvclnt {

namespace {

using W = fwd::WireField;

constexpr int Wire(W field) { return static_cast<int>(field); }

constexpr FieldSpec kPassiveAuthorizationInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {0, 4, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"StoreNumber", Wire(W::kStoreNumber), {13, 17, -1}, {5, 5, 0}, {kInOut, kInOut, kNone}},
    {"AccountNumber", Wire(W::kAccountNumber), {18, 22, 37}, {29, 29, 29}, {kInOut, kInOut, kInOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {47, 51, 66}, {5, 5, 5}, {kInOut, kInOut, kInOut}},
    {"Track1Data", Wire(W::kTrack1Data), {52, 56, 71}, {77, 77, 77}, {kInOut, kInOut, kInOut}},
    {"Track2Data", Wire(W::kTrack2Data), {129, 133, 148}, {38, 38, 38}, {kInOut, kInOut, kInOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {167, 171, 186}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"AddressVerificationField", Wire(W::kAddressVerificationField), {180, 184, 199}, {30, 30, 30}, {kInOut, kInOut, kInOut}},
    {"PurchaseIdentifier", Wire(W::kPurchaseIdentifier), {210, 214, 229}, {26, 26, 26}, {kInOut, kInOut, kInOut}},
    {"OptionalAmount", Wire(W::kOptionalAmount), {-1, 240, 255}, {0, 13, 13}, {kNone, kInOut, kInOut}},
    {"SubAccountNumber", Wire(W::kSubAccountNumber), {-1, 253, 268}, {0, 17, 17}, {kNone, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {236, 270, 285}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {257, 291, 306}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {278, 312, 327}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 333, 348}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"ResponseCode", Wire(W::kResponseCode), {299, 365, 380}, {3, 3, 3}, {kOut, kOut, kOut}},
    {"ApprovalCode", Wire(W::kApprovalCode), {302, 368, 383}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AuthorizationResponseMessage", Wire(W::kAuthorizationResponseMessage), {309, 375, 390}, {17, 17, 17}, {kOut, kOut, kOut}},
    {"TransactionDate", Wire(W::kTransactionDate), {326, 392, 407}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"TransactionTime", Wire(W::kTransactionTime), {333, 399, 414}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {340, 406, 421}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"CardType", Wire(W::kCardType), {342, 408, 423}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"AddressVerificationResultCode", Wire(W::kAddressVerificationResultCode), {347, 413, 428}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {349, 415, 430}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"TransactionID", Wire(W::kTransactionID), {362, 428, 443}, {16, 16, 16}, {kOut, kOut, kOut}},
    {"ValidationCode", Wire(W::kValidationCode), {378, 444, 459}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"CardHolderName", Wire(W::kCardHolderName), {383, 449, 464}, {27, 27, 27}, {kOut, kOut, kOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {410, 476, 491}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"CardHolderIDCode", Wire(W::kCardHolderIDCode), {-1, 489, 504}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"AuthorizationSourceCode", Wire(W::kAuthorizationSourceCode), {-1, 491, 506}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 508}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kPassiveOnlineAuthorizationReversalInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"ApprovalCode", Wire(W::kApprovalCode), {0, 4, 37}, {7, 7, 7}, {kInOut, kInOut, kInOut}},
    {"TransactionDate", Wire(W::kTransactionDate), {7, 11, 44}, {7, 7, 7}, {kInOut, kInOut, kInOut}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {14, 18, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"StoreNumber", Wire(W::kStoreNumber), {27, 31, -1}, {5, 5, 0}, {kInOut, kInOut, kNone}},
    {"AccountNumber", Wire(W::kAccountNumber), {32, 36, 51}, {29, 29, 29}, {kInOut, kInOut, kInOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {61, 65, 80}, {5, 5, 5}, {kInOut, kInOut, kInOut}},
    {"Track1Data", Wire(W::kTrack1Data), {66, 70, 85}, {77, 77, 77}, {kInOut, kInOut, kInOut}},
    {"Track2Data", Wire(W::kTrack2Data), {143, 147, 162}, {38, 38, 38}, {kInOut, kInOut, kInOut}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {181, 185, 200}, {2, 2, 2}, {kInOut, kInOut, kInOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {183, 187, 202}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"TotalPurchaseAmount", Wire(W::kTotalPurchaseAmount), {196, 200, 215}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"AddressVerificationField", Wire(W::kAddressVerificationField), {209, 213, 228}, {30, 30, 30}, {kInOut, kInOut, kInOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {239, 243, 258}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"TransactionID", Wire(W::kTransactionID), {252, 256, 271}, {16, 16, 16}, {kInOut, kInOut, kInOut}},
    {"CardHolderIDCode", Wire(W::kCardHolderIDCode), {-1, 272, 287}, {0, 2, 2}, {kNone, kInOut, kInOut}},
    {"OptionalAmount", Wire(W::kOptionalAmount), {-1, 274, 289}, {0, 13, 13}, {kNone, kInOut, kInOut}},
    {"SubAccountNumber", Wire(W::kSubAccountNumber), {-1, 287, 302}, {0, 17, 17}, {kNone, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {268, 304, 319}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {289, 325, 340}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {310, 346, 361}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"ParentSequenceNumber", Wire(W::kParentSequenceNumber), {331, 367, 382}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 380, 395}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"ResponseCode", Wire(W::kResponseCode), {344, 412, 427}, {3, 3, 3}, {kOut, kOut, kOut}},
    {"AuthorizationResponseMessage", Wire(W::kAuthorizationResponseMessage), {347, 415, 430}, {17, 17, 17}, {kOut, kOut, kOut}},
    {"CardType", Wire(W::kCardType), {364, 432, 447}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"AddressVerificationResultCode", Wire(W::kAddressVerificationResultCode), {369, 437, 452}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"ValidationCode", Wire(W::kValidationCode), {371, 439, 454}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"CardHolderName", Wire(W::kCardHolderName), {376, 444, 459}, {27, 27, 27}, {kOut, kOut, kOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {403, 471, 486}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"AuthorizationSourceCode", Wire(W::kAuthorizationSourceCode), {-1, 484, 499}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 504}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kActivePurchaseInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {0, 4, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"StoreNumber", Wire(W::kStoreNumber), {13, 17, -1}, {5, 5, 0}, {kInOut, kInOut, kNone}},
    {"AccountNumber", Wire(W::kAccountNumber), {18, 22, 37}, {29, 29, 29}, {kInOut, kInOut, kInOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {47, 51, 66}, {5, 5, 5}, {kInOut, kInOut, kInOut}},
    {"Track1Data", Wire(W::kTrack1Data), {52, 56, 71}, {77, 77, 77}, {kInOut, kInOut, kInOut}},
    {"Track2Data", Wire(W::kTrack2Data), {129, 133, 148}, {38, 38, 38}, {kInOut, kInOut, kInOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {167, 171, 186}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"AddressVerificationField", Wire(W::kAddressVerificationField), {180, 184, 199}, {30, 30, 30}, {kInOut, kInOut, kInOut}},
    {"MultipleClearingSequenceNumber", Wire(W::kMultipleClearingSequenceNumber), {210, 214, 229}, {3, 3, 3}, {kInOut, kInOut, kInOut}},
    {"MultipleClearingSequenceCount", Wire(W::kMultipleClearingSequenceCount), {213, 217, 232}, {3, 3, 3}, {kInOut, kInOut, kInOut}},
    {"PurchaseIdentifier", Wire(W::kPurchaseIdentifier), {216, 220, 235}, {26, 26, 26}, {kInOut, kInOut, kInOut}},
    {"OptionalAmount", Wire(W::kOptionalAmount), {-1, 246, 261}, {0, 13, 13}, {kNone, kInOut, kInOut}},
    {"SubAccountNumber", Wire(W::kSubAccountNumber), {-1, 259, 274}, {0, 17, 17}, {kNone, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {242, 276, 291}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {263, 297, 312}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {284, 318, 333}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 339, 354}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"ResponseCode", Wire(W::kResponseCode), {305, 371, 386}, {3, 3, 3}, {kOut, kOut, kOut}},
    {"ApprovalCode", Wire(W::kApprovalCode), {308, 374, 389}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AuthorizationResponseMessage", Wire(W::kAuthorizationResponseMessage), {315, 381, 396}, {17, 17, 17}, {kOut, kOut, kOut}},
    {"TransactionDate", Wire(W::kTransactionDate), {332, 398, 413}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"TransactionTime", Wire(W::kTransactionTime), {339, 405, 420}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {346, 412, 427}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"CardType", Wire(W::kCardType), {348, 414, 429}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"GroupID", Wire(W::kGroupID), {353, 419, 434}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"DraftID", Wire(W::kDraftID), {358, 424, 439}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AddressVerificationResultCode", Wire(W::kAddressVerificationResultCode), {365, 431, 446}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {367, 433, 448}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"TransactionID", Wire(W::kTransactionID), {380, 446, 461}, {16, 16, 16}, {kOut, kOut, kOut}},
    {"ValidationCode", Wire(W::kValidationCode), {396, 462, 477}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"CardHolderName", Wire(W::kCardHolderName), {401, 467, 482}, {27, 27, 27}, {kOut, kOut, kOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {428, 494, 509}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"CardHolderIDCode", Wire(W::kCardHolderIDCode), {-1, 507, 522}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"AuthorizationSourceCode", Wire(W::kAuthorizationSourceCode), {-1, 509, 524}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"TotalPurchaseAmount", Wire(W::kTotalPurchaseAmount), {-1, 511, 526}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 540}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kActiveCreditCardReversalInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"AccountNumber", Wire(W::kAccountNumber), {0, 4, 37}, {29, 29, 29}, {kInOut, kInOut, kInOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {29, 33, 66}, {5, 5, 5}, {kInOut, kInOut, kInOut}},
    {"Track1Data", Wire(W::kTrack1Data), {34, 38, 71}, {77, 77, 77}, {kInOut, kInOut, kInOut}},
    {"Track2Data", Wire(W::kTrack2Data), {111, 115, 148}, {38, 38, 38}, {kInOut, kInOut, kInOut}},
    {"AddressVerificationField", Wire(W::kAddressVerificationField), {149, 153, 186}, {30, 30, 30}, {kInOut, kInOut, kInOut}},
    {"PurchaseIdentifier", Wire(W::kPurchaseIdentifier), {179, 183, 216}, {26, 26, 26}, {kInOut, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {205, 209, 242}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {226, 230, 263}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {247, 251, 284}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"ParentSequenceNumber", Wire(W::kParentSequenceNumber), {268, 272, 305}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 285, 318}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"ResponseCode", Wire(W::kResponseCode), {281, 317, 350}, {3, 3, 3}, {kOut, kOut, kOut}},
    {"ApprovalCode", Wire(W::kApprovalCode), {284, 320, 353}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AuthorizationResponseMessage", Wire(W::kAuthorizationResponseMessage), {291, 327, 360}, {17, 17, 17}, {kOut, kOut, kOut}},
    {"TransactionDate", Wire(W::kTransactionDate), {308, 344, 377}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"TransactionTime", Wire(W::kTransactionTime), {315, 351, 384}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {322, 358, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"StoreNumber", Wire(W::kStoreNumber), {335, 371, -1}, {5, 5, 0}, {kOut, kOut, kNone}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {340, 376, 391}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"CardType", Wire(W::kCardType), {342, 378, 393}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {347, 383, 398}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"GroupID", Wire(W::kGroupID), {360, 396, 411}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"DraftID", Wire(W::kDraftID), {365, 401, 416}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"AddressVerificationResultCode", Wire(W::kAddressVerificationResultCode), {372, 408, 423}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {374, 410, 425}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"TransactionID", Wire(W::kTransactionID), {387, 423, 438}, {16, 16, 16}, {kOut, kOut, kOut}},
    {"ValidationCode", Wire(W::kValidationCode), {403, 439, 454}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"CardHolderName", Wire(W::kCardHolderName), {408, 444, 459}, {27, 27, 27}, {kOut, kOut, kOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {435, 471, 486}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"CardHolderIDCode", Wire(W::kCardHolderIDCode), {-1, 484, 499}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"AuthorizationSourceCode", Wire(W::kAuthorizationSourceCode), {-1, 486, 501}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 504}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kOfflinePurchaseInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"ApprovalCode", Wire(W::kApprovalCode), {0, 4, 37}, {7, 7, 7}, {kInOut, kInOut, kInOut}},
    {"TransactionDate", Wire(W::kTransactionDate), {7, 11, 44}, {7, 7, 7}, {kInOut, kInOut, kInOut}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {14, 18, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"StoreNumber", Wire(W::kStoreNumber), {27, 31, -1}, {5, 5, 0}, {kInOut, kInOut, kNone}},
    {"AccountNumber", Wire(W::kAccountNumber), {32, 36, 51}, {29, 29, 29}, {kInOut, kInOut, kInOut}},
    {"Track1Data", Wire(W::kTrack1Data), {61, 65, 80}, {77, 77, 77}, {kInOut, kInOut, kInOut}},
    {"Track2Data", Wire(W::kTrack2Data), {138, 142, 157}, {38, 38, 38}, {kInOut, kInOut, kInOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {176, 180, 195}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"AddressVerificationField", Wire(W::kAddressVerificationField), {189, 193, 208}, {30, 30, 30}, {kInOut, kInOut, kInOut}},
    {"AddressVerificationResultCode", Wire(W::kAddressVerificationResultCode), {219, 223, 238}, {2, 2, 2}, {kInOut, kInOut, kInOut}},
    {"MultipleClearingSequenceNumber", Wire(W::kMultipleClearingSequenceNumber), {221, 225, 240}, {3, 3, 3}, {kInOut, kInOut, kInOut}},
    {"MultipleClearingSequenceCount", Wire(W::kMultipleClearingSequenceCount), {224, 228, 243}, {3, 3, 3}, {kInOut, kInOut, kInOut}},
    {"PurchaseIdentifier", Wire(W::kPurchaseIdentifier), {227, 231, 246}, {26, 26, 26}, {kInOut, kInOut, kInOut}},
    {"ResponseCode", Wire(W::kResponseCode), {329, 257, 272}, {3, 3, 3}, {kOut, kInOut, kInOut}},
    {"CardHolderIDCode", Wire(W::kCardHolderIDCode), {-1, 260, 275}, {0, 2, 2}, {kNone, kInOut, kInOut}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {361, 262, 277}, {2, 2, 2}, {kOut, kInOut, kInOut}},
    {"AuthorizationSourceCode", Wire(W::kAuthorizationSourceCode), {-1, 264, 279}, {0, 2, 2}, {kNone, kInOut, kInOut}},
    {"OptionalAmount", Wire(W::kOptionalAmount), {-1, 266, 281}, {0, 13, 13}, {kNone, kInOut, kInOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {380, 279, 294}, {13, 13, 13}, {kOut, kInOut, kInOut}},
    {"TransactionID", Wire(W::kTransactionID), {393, 292, 307}, {16, 16, 16}, {kOut, kInOut, kInOut}},
    {"ValidationCode", Wire(W::kValidationCode), {409, 308, 323}, {5, 5, 5}, {kOut, kInOut, kInOut}},
    {"SubAccountNumber", Wire(W::kSubAccountNumber), {-1, 313, 328}, {0, 17, 17}, {kNone, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {253, 330, 345}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {274, 351, 366}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {295, 372, 387}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"ParentSequenceNumber", Wire(W::kParentSequenceNumber), {316, 393, 408}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 406, 421}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"AuthorizationResponseMessage", Wire(W::kAuthorizationResponseMessage), {332, 438, 453}, {17, 17, 17}, {kOut, kOut, kOut}},
    {"TransactionTime", Wire(W::kTransactionTime), {349, 455, 470}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {356, 462, 477}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"CardType", Wire(W::kCardType), {363, 467, 482}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"GroupID", Wire(W::kGroupID), {368, 472, 487}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"DraftID", Wire(W::kDraftID), {373, 477, 492}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"CardHolderName", Wire(W::kCardHolderName), {414, 484, 499}, {27, 27, 27}, {kOut, kOut, kOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {441, 511, 526}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"TotalPurchaseAmount", Wire(W::kTotalPurchaseAmount), {-1, 524, 539}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 552}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kOfflineReturnInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"TransactionDate", Wire(W::kTransactionDate), {0, 4, 37}, {7, 7, 7}, {kInOut, kInOut, kInOut}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {7, 11, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"StoreNumber", Wire(W::kStoreNumber), {20, 24, -1}, {5, 5, 0}, {kInOut, kInOut, kNone}},
    {"AccountNumber", Wire(W::kAccountNumber), {25, 29, 44}, {29, 29, 29}, {kInOut, kInOut, kInOut}},
    {"Track1Data", Wire(W::kTrack1Data), {54, 58, 73}, {77, 77, 77}, {kInOut, kInOut, kInOut}},
    {"Track2Data", Wire(W::kTrack2Data), {131, 135, 150}, {38, 38, 38}, {kInOut, kInOut, kInOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {169, 173, 188}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"OptionalAmount", Wire(W::kOptionalAmount), {-1, 186, 201}, {0, 13, 13}, {kNone, kInOut, kInOut}},
    {"SubAccountNumber", Wire(W::kSubAccountNumber), {-1, 199, 214}, {0, 17, 17}, {kNone, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {182, 216, 231}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {203, 237, 252}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {224, 258, 273}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 279, 294}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"ResponseCode", Wire(W::kResponseCode), {245, 311, 326}, {3, 3, 3}, {kOut, kOut, kOut}},
    {"ApprovalCode", Wire(W::kApprovalCode), {248, 314, 329}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {255, 321, 336}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {260, 326, 341}, {2, 2, 2}, {kOut, kOut, kOut}},
    {"CardType", Wire(W::kCardType), {262, 328, 343}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"GroupID", Wire(W::kGroupID), {267, 333, 348}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"DraftID", Wire(W::kDraftID), {272, 338, 353}, {7, 7, 7}, {kOut, kOut, kOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {279, 345, 360}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"TransactionID", Wire(W::kTransactionID), {292, 358, 373}, {16, 16, 16}, {kOut, kOut, kOut}},
    {"ValidationCode", Wire(W::kValidationCode), {308, 374, 389}, {5, 5, 5}, {kOut, kOut, kOut}},
    {"CardHolderName", Wire(W::kCardHolderName), {313, 379, 394}, {27, 27, 27}, {kOut, kOut, kOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {340, 406, 421}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"TotalPurchaseAmount", Wire(W::kTotalPurchaseAmount), {-1, 419, 434}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 448}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kAdjustDraftInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {0, 4, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {13, 17, 37}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"GroupID", Wire(W::kGroupID), {26, 30, 50}, {5, 5, 5}, {kInOut, kInOut, kInOut}},
    {"DraftID", Wire(W::kDraftID), {31, 35, 55}, {7, 7, 7}, {kInOut, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {38, 42, 62}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {59, 63, 83}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {80, 84, 104}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"ParentSequenceNumber", Wire(W::kParentSequenceNumber), {101, 105, 125}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 118, 138}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"SequenceNumber", Wire(W::kSequenceNumber), {114, 150, 170}, {13, 13, 13}, {kOut, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 184}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kPredialInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {0, 4, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"UserDefined1", Wire(W::kUserDefined1), {13, 17, 37}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {34, 38, 58}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {55, 59, 79}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 80, 100}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"SessionId", kSessionWord, {-1, -1, 132}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kManualAuthorizationInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {0, 4, -1}, {13, 13, 0}, {kInOut, kInOut, kNone}},
    {"ApprovalCode", Wire(W::kApprovalCode), {13, 17, 37}, {13, 13, 7}, {kInOut, kInOut, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {26, 30, 44}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {47, 51, 65}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {68, 72, 86}, {21, 21, 21}, {kInOut, kInOut, kInOut}},
    {"ParentSequenceNumber", Wire(W::kParentSequenceNumber), {89, 93, 107}, {13, 13, 13}, {kInOut, kInOut, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, 106, 120}, {0, 32, 32}, {kNone, kInOut, kInOut}},
    {"SessionId", kSessionWord, {-1, -1, 152}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kLookupTransactionInfo[] = {
    {"APIVersion", kVersionWord, {-1, 0, 0}, {0, 4, 4}, {kNone, kIn, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"ParentSequenceNumber", Wire(W::kParentSequenceNumber), {-1, 4, 37}, {0, 13, 13}, {kNone, kIn, kIn}},
    {"MerchantNumber", Wire(W::kMerchantNumber), {-1, 17, 50}, {0, 13, 13}, {kNone, kInOut, kOut}},
    {"StoreNumber", Wire(W::kStoreNumber), {-1, 30, 63}, {0, 5, 5}, {kNone, kOut, kOut}},
    {"ApprovalCode", Wire(W::kApprovalCode), {-1, 35, 68}, {0, 7, 7}, {kNone, kOut, kOut}},
    {"TransactionDate", Wire(W::kTransactionDate), {-1, 42, 75}, {0, 7, 7}, {kNone, kOut, kOut}},
    {"AccountNumber", Wire(W::kAccountNumber), {-1, 49, 82}, {0, 29, 29}, {kNone, kOut, kOut}},
    {"ExpirationDate", Wire(W::kExpirationDate), {-1, 78, 111}, {0, 5, 5}, {kNone, kOut, kOut}},
    {"Track1Data", Wire(W::kTrack1Data), {-1, 83, 116}, {0, 77, 77}, {kNone, kOut, kOut}},
    {"Track2Data", Wire(W::kTrack2Data), {-1, 160, 193}, {0, 38, 38}, {kNone, kOut, kOut}},
    {"PurchaseAmount", Wire(W::kPurchaseAmount), {-1, 198, 231}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"AddressVerificationField", Wire(W::kAddressVerificationField), {-1, 211, 244}, {0, 30, 30}, {kNone, kOut, kOut}},
    {"AddressVerificationResultCode", Wire(W::kAddressVerificationResultCode), {-1, 241, 274}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"MultipleClearingSequenceNumber", Wire(W::kMultipleClearingSequenceNumber), {-1, 243, 276}, {0, 3, 3}, {kNone, kOut, kOut}},
    {"MultipleClearingSequenceCount", Wire(W::kMultipleClearingSequenceCount), {-1, 246, 279}, {0, 3, 3}, {kNone, kOut, kOut}},
    {"PurchaseIdentifier", Wire(W::kPurchaseIdentifier), {-1, 249, 282}, {0, 26, 26}, {kNone, kOut, kOut}},
    {"ResponseCode", Wire(W::kResponseCode), {-1, 275, 308}, {0, 3, 3}, {kNone, kOut, kOut}},
    {"CardHolderIDCode", Wire(W::kCardHolderIDCode), {-1, 278, 311}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"AccountDataSource", Wire(W::kAccountDataSource), {-1, 280, 313}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"TotalPurchaseAmount", Wire(W::kTotalPurchaseAmount), {-1, 282, 315}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"AuthorizationSourceCode", Wire(W::kAuthorizationSourceCode), {-1, 295, 328}, {0, 2, 2}, {kNone, kOut, kOut}},
    {"OptionalAmount", Wire(W::kOptionalAmount), {-1, 297, 330}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"RetrievalReferenceNumber", Wire(W::kRetrievalReferenceNumber), {-1, 310, 343}, {0, 13, 13}, {kNone, kOut, kOut}},
    {"TransactionID", Wire(W::kTransactionID), {-1, 323, 356}, {0, 16, 16}, {kNone, kOut, kOut}},
    {"ValidationCode", Wire(W::kValidationCode), {-1, 339, 372}, {0, 5, 5}, {kNone, kOut, kOut}},
    {"SubAccountNumber", Wire(W::kSubAccountNumber), {-1, 344, 377}, {0, 17, 17}, {kNone, kOut, kOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {-1, 361, 394}, {0, 21, 21}, {kNone, kOut, kOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {-1, 382, 415}, {0, 21, 21}, {kNone, kOut, kOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {-1, 403, 436}, {0, 21, 21}, {kNone, kOut, kOut}},
    {"UserName", Wire(W::kUserName), {-1, 424, 457}, {0, 32, 32}, {kNone, kOut, kOut}},
    {"SessionId", kSessionWord, {-1, -1, 492}, {0, 0, 4}, {kNone, kNone, kIn}},
};
constexpr FieldSpec kSessionInfo[] = {
    {"APIVersion", kVersionWord, {-1, -1, 0}, {0, 0, 4}, {kNone, kNone, kIn}},
    {"StoreName", kStoreNameText, {-1, -1, 4}, {0, 0, 33}, {kNone, kNone, kIn}},
    {"SessionUsername", Wire(W::kSessionUsername), {-1, -1, 37}, {0, 0, 257}, {kNone, kNone, kInOut}},
    {"SessionPassword", Wire(W::kSessionPassword), {-1, -1, 294}, {0, 0, 257}, {kNone, kNone, kInOut}},
    {"UserDefined1", Wire(W::kUserDefined1), {-1, -1, 551}, {0, 0, 21}, {kNone, kNone, kInOut}},
    {"UserDefined2", Wire(W::kUserDefined2), {-1, -1, 572}, {0, 0, 21}, {kNone, kNone, kInOut}},
    {"UserSequenceNumber", Wire(W::kUserSequenceNumber), {-1, -1, 593}, {0, 0, 21}, {kNone, kNone, kInOut}},
    {"UserName", Wire(W::kUserName), {-1, -1, 614}, {0, 0, 32}, {kNone, kNone, kInOut}},
    {"SessionId", kSessionWord, {-1, -1, 648}, {0, 0, 4}, {kNone, kNone, kInOut}},
};

constexpr BlockSpec kBlocks[] = {
    {Kind::kPassiveAuthorization, "PassiveAuthorizationInfo", 10, {423, 496, 512}, kPassiveAuthorizationInfo},
    {Kind::kPassiveOnlineAuthorizationReversal, "PassiveOnlineAuthorizationReversalInfo", 13, {416, 488, 508}, kPassiveOnlineAuthorizationReversalInfo},
    {Kind::kActivePurchase, "ActivePurchaseInfo", 20, {441, 524, 544}, kActivePurchaseInfo},
    {Kind::kActiveCreditCardReversal, "ActiveCreditCardReversalInfo", 23, {448, 488, 508}, kActiveCreditCardReversalInfo},
    {Kind::kOfflinePurchase, "OfflinePurchaseInfo", 25, {454, 540, 556}, kOfflinePurchaseInfo},
    {Kind::kOfflineReturn, "OfflineReturnInfo", 26, {353, 432, 452}, kOfflineReturnInfo},
    {Kind::kAdjustDraft, "AdjustDraftInfo", 45, {127, 164, 188}, kAdjustDraftInfo},
    {Kind::kPredial, "PredialInfo", 86, {76, 112, 136}, kPredialInfo},
    {Kind::kManualAuthorization, "ManualAuthorizationInfo", 10000, {102, 140, 156}, kManualAuthorizationInfo},
    {Kind::kLookupTransaction, "LookupTransactionInfo", 10001, {0, 456, 496}, kLookupTransactionInfo},
    {Kind::kSession, "SessionInfo", 11000, {0, 0, 652}, kSessionInfo},
};

unsigned char* Bytes(void* block) { return static_cast<unsigned char*>(block); }
const unsigned char* Bytes(const void* block) { return static_cast<const unsigned char*>(block); }

std::string_view TextAt(const FieldSpec& field, Layout layout, const void* block) {
    const auto* at = reinterpret_cast<const char*>(Bytes(block) + field.offset[int(layout)]);
    const std::size_t size = field.size[int(layout)];
    return {at, static_cast<std::size_t>(std::find(at, at + size, '\0') - at)};
}

}  // namespace

const FieldSpec* BlockSpec::Find(std::string_view field) const {
    for (const auto& f : fields)
        if (field == f.name) return &f;
    return nullptr;
}

std::span<const BlockSpec> Blocks() { return kBlocks; }

const BlockSpec& Block(Kind kind) { return kBlocks[static_cast<std::size_t>(kind)]; }

std::optional<Layout> VersionedLayout(const void* block) {
    switch (ReadWord(block, 0)) {
        case 1:
            return Layout::kVersion1;
        case 25:
            return Layout::kVersion25;
        default:
            return std::nullopt;
    }
}

std::int32_t ReadWord(const void* block, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, Bytes(block) + offset, sizeof value);
    return value;
}

void WriteWord(void* block, std::size_t offset, std::int32_t value) {
    std::memcpy(Bytes(block) + offset, &value, sizeof value);
}

std::string FieldText(const BlockSpec& spec, Layout layout, const void* block,
                      std::string_view field) {
    const FieldSpec* f = spec.Find(field);
    if (!f || !f->In(layout) || f->wire == kVersionWord || f->wire == kSessionWord) return {};
    return std::string(TextAt(*f, layout, block));
}

void SetFieldText(const FieldSpec& field, Layout layout, void* block, std::string_view text) {
    const std::size_t size = field.size[int(layout)];
    unsigned char* at = Bytes(block) + field.offset[int(layout)];
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(at, text.data(), n);
    std::memset(at + n, 0, size - n);
}

void ReadBlock(const BlockSpec& spec, Layout layout, const void* block,
               fwd::CTransactionMessage& message) {
    for (const auto& f : spec.fields) {
        if (f.wire < 0 || !f.In(layout) || !(f.direction[int(layout)] & kIn)) continue;
        const std::string_view text = TextAt(f, layout, block);
        if (!text.empty()) message.SetText(f.wire, text);
    }
}

void FillBlock(const BlockSpec& spec, Layout layout, const fwd::CTransactionMessage& message,
               void* block) {
    for (const auto& f : spec.fields) {
        if (f.wire < 0 || !f.In(layout) || !(f.direction[int(layout)] & kOut)) continue;
        SetFieldText(f, layout, block, message.Text(f.wire));
    }
}

void ResetUnversioned(const BlockSpec& spec, void* block) {
    std::memset(block, 0, spec.size[int(Layout::kUnversioned)]);
}

void ResetVersioned(const BlockSpec& spec, void* block) {
    const std::int32_t word = ReadWord(block, 0);
    const auto layout = VersionedLayout(block);
    const Layout zeroed = layout && spec.Has(*layout) ? *layout : Layout::kVersion1;
    std::memset(block, 0, spec.size[int(zeroed)]);
    if (layout && spec.Has(*layout)) WriteWord(block, 0, word);
}

}  // namespace yvclnt
