#include "teller_blocks.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "yvclnt32.h"

namespace teller {
namespace {

struct TextField {
    const char* name;
    std::size_t offset, size;
};

#define F(S, f) TextField{#f, offsetof(S, f), sizeof(S::f)}

constexpr TextField kPassiveAuthorizationFields[] = {
    F(PassiveAuthorizationInfoV25, StoreName),
    F(PassiveAuthorizationInfoV25, AccountNumber),
    F(PassiveAuthorizationInfoV25, ExpirationDate),
    F(PassiveAuthorizationInfoV25, Track1Data),
    F(PassiveAuthorizationInfoV25, Track2Data),
    F(PassiveAuthorizationInfoV25, PurchaseAmount),
    F(PassiveAuthorizationInfoV25, AddressVerificationField),
    F(PassiveAuthorizationInfoV25, PurchaseIdentifier),
    F(PassiveAuthorizationInfoV25, OptionalAmount),
    F(PassiveAuthorizationInfoV25, SubAccountNumber),
    F(PassiveAuthorizationInfoV25, UserDefined1),
    F(PassiveAuthorizationInfoV25, UserDefined2),
    F(PassiveAuthorizationInfoV25, UserSequenceNumber),
    F(PassiveAuthorizationInfoV25, UserName),
    F(PassiveAuthorizationInfoV25, ResponseCode),
    F(PassiveAuthorizationInfoV25, ApprovalCode),
    F(PassiveAuthorizationInfoV25, AuthorizationResponseMessage),
    F(PassiveAuthorizationInfoV25, TransactionDate),
    F(PassiveAuthorizationInfoV25, TransactionTime),
    F(PassiveAuthorizationInfoV25, AccountDataSource),
    F(PassiveAuthorizationInfoV25, CardType),
    F(PassiveAuthorizationInfoV25, AddressVerificationResultCode),
    F(PassiveAuthorizationInfoV25, RetrievalReferenceNumber),
    F(PassiveAuthorizationInfoV25, TransactionID),
    F(PassiveAuthorizationInfoV25, ValidationCode),
    F(PassiveAuthorizationInfoV25, CardHolderName),
    F(PassiveAuthorizationInfoV25, SequenceNumber),
    F(PassiveAuthorizationInfoV25, CardHolderIDCode),
    F(PassiveAuthorizationInfoV25, AuthorizationSourceCode),
};

constexpr TextField kOfflinePurchaseFields[] = {
    F(OfflinePurchaseInfoV25, StoreName),
    F(OfflinePurchaseInfoV25, ApprovalCode),
    F(OfflinePurchaseInfoV25, TransactionDate),
    F(OfflinePurchaseInfoV25, AccountNumber),
    F(OfflinePurchaseInfoV25, Track1Data),
    F(OfflinePurchaseInfoV25, Track2Data),
    F(OfflinePurchaseInfoV25, PurchaseAmount),
    F(OfflinePurchaseInfoV25, AddressVerificationField),
    F(OfflinePurchaseInfoV25, AddressVerificationResultCode),
    F(OfflinePurchaseInfoV25, MultipleClearingSequenceNumber),
    F(OfflinePurchaseInfoV25, MultipleClearingSequenceCount),
    F(OfflinePurchaseInfoV25, PurchaseIdentifier),
    F(OfflinePurchaseInfoV25, ResponseCode),
    F(OfflinePurchaseInfoV25, CardHolderIDCode),
    F(OfflinePurchaseInfoV25, AccountDataSource),
    F(OfflinePurchaseInfoV25, AuthorizationSourceCode),
    F(OfflinePurchaseInfoV25, OptionalAmount),
    F(OfflinePurchaseInfoV25, RetrievalReferenceNumber),
    F(OfflinePurchaseInfoV25, TransactionID),
    F(OfflinePurchaseInfoV25, ValidationCode),
    F(OfflinePurchaseInfoV25, SubAccountNumber),
    F(OfflinePurchaseInfoV25, UserDefined1),
    F(OfflinePurchaseInfoV25, UserDefined2),
    F(OfflinePurchaseInfoV25, UserSequenceNumber),
    F(OfflinePurchaseInfoV25, ParentSequenceNumber),
    F(OfflinePurchaseInfoV25, UserName),
    F(OfflinePurchaseInfoV25, AuthorizationResponseMessage),
    F(OfflinePurchaseInfoV25, TransactionTime),
    F(OfflinePurchaseInfoV25, ExpirationDate),
    F(OfflinePurchaseInfoV25, CardType),
    F(OfflinePurchaseInfoV25, GroupID),
    F(OfflinePurchaseInfoV25, DraftID),
    F(OfflinePurchaseInfoV25, CardHolderName),
    F(OfflinePurchaseInfoV25, SequenceNumber),
    F(OfflinePurchaseInfoV25, TotalPurchaseAmount),
};

constexpr TextField kPassiveReversalFields[] = {
    F(PassiveOnlineAuthorizationReversalInfoV25, StoreName),
    F(PassiveOnlineAuthorizationReversalInfoV25, ApprovalCode),
    F(PassiveOnlineAuthorizationReversalInfoV25, TransactionDate),
    F(PassiveOnlineAuthorizationReversalInfoV25, AccountNumber),
    F(PassiveOnlineAuthorizationReversalInfoV25, ExpirationDate),
    F(PassiveOnlineAuthorizationReversalInfoV25, Track1Data),
    F(PassiveOnlineAuthorizationReversalInfoV25, Track2Data),
    F(PassiveOnlineAuthorizationReversalInfoV25, AccountDataSource),
    F(PassiveOnlineAuthorizationReversalInfoV25, PurchaseAmount),
    F(PassiveOnlineAuthorizationReversalInfoV25, TotalPurchaseAmount),
    F(PassiveOnlineAuthorizationReversalInfoV25, AddressVerificationField),
    F(PassiveOnlineAuthorizationReversalInfoV25, RetrievalReferenceNumber),
    F(PassiveOnlineAuthorizationReversalInfoV25, TransactionID),
    F(PassiveOnlineAuthorizationReversalInfoV25, CardHolderIDCode),
    F(PassiveOnlineAuthorizationReversalInfoV25, OptionalAmount),
    F(PassiveOnlineAuthorizationReversalInfoV25, SubAccountNumber),
    F(PassiveOnlineAuthorizationReversalInfoV25, UserDefined1),
    F(PassiveOnlineAuthorizationReversalInfoV25, UserDefined2),
    F(PassiveOnlineAuthorizationReversalInfoV25, UserSequenceNumber),
    F(PassiveOnlineAuthorizationReversalInfoV25, ParentSequenceNumber),
    F(PassiveOnlineAuthorizationReversalInfoV25, UserName),
    F(PassiveOnlineAuthorizationReversalInfoV25, ResponseCode),
    F(PassiveOnlineAuthorizationReversalInfoV25, AuthorizationResponseMessage),
    F(PassiveOnlineAuthorizationReversalInfoV25, CardType),
    F(PassiveOnlineAuthorizationReversalInfoV25, AddressVerificationResultCode),
    F(PassiveOnlineAuthorizationReversalInfoV25, ValidationCode),
    F(PassiveOnlineAuthorizationReversalInfoV25, CardHolderName),
    F(PassiveOnlineAuthorizationReversalInfoV25, SequenceNumber),
    F(PassiveOnlineAuthorizationReversalInfoV25, AuthorizationSourceCode),
};

constexpr TextField kReturnFields[] = {
    F(OfflineReturnInfoV25, StoreName),
    F(OfflineReturnInfoV25, TransactionDate),
    F(OfflineReturnInfoV25, AccountNumber),
    F(OfflineReturnInfoV25, Track1Data),
    F(OfflineReturnInfoV25, Track2Data),
    F(OfflineReturnInfoV25, PurchaseAmount),
    F(OfflineReturnInfoV25, OptionalAmount),
    F(OfflineReturnInfoV25, SubAccountNumber),
    F(OfflineReturnInfoV25, UserDefined1),
    F(OfflineReturnInfoV25, UserDefined2),
    F(OfflineReturnInfoV25, UserSequenceNumber),
    F(OfflineReturnInfoV25, UserName),
    F(OfflineReturnInfoV25, ResponseCode),
    F(OfflineReturnInfoV25, ApprovalCode),
    F(OfflineReturnInfoV25, ExpirationDate),
    F(OfflineReturnInfoV25, AccountDataSource),
    F(OfflineReturnInfoV25, CardType),
    F(OfflineReturnInfoV25, GroupID),
    F(OfflineReturnInfoV25, DraftID),
    F(OfflineReturnInfoV25, RetrievalReferenceNumber),
    F(OfflineReturnInfoV25, TransactionID),
    F(OfflineReturnInfoV25, ValidationCode),
    F(OfflineReturnInfoV25, CardHolderName),
    F(OfflineReturnInfoV25, SequenceNumber),
    F(OfflineReturnInfoV25, TotalPurchaseAmount),
};

constexpr TextField kActivePurchaseFields[] = {
    F(ActivePurchaseInfoV25, StoreName),
    F(ActivePurchaseInfoV25, AccountNumber),
    F(ActivePurchaseInfoV25, ExpirationDate),
    F(ActivePurchaseInfoV25, Track1Data),
    F(ActivePurchaseInfoV25, Track2Data),
    F(ActivePurchaseInfoV25, PurchaseAmount),
    F(ActivePurchaseInfoV25, AddressVerificationField),
    F(ActivePurchaseInfoV25, MultipleClearingSequenceNumber),
    F(ActivePurchaseInfoV25, MultipleClearingSequenceCount),
    F(ActivePurchaseInfoV25, PurchaseIdentifier),
    F(ActivePurchaseInfoV25, OptionalAmount),
    F(ActivePurchaseInfoV25, SubAccountNumber),
    F(ActivePurchaseInfoV25, UserDefined1),
    F(ActivePurchaseInfoV25, UserDefined2),
    F(ActivePurchaseInfoV25, UserSequenceNumber),
    F(ActivePurchaseInfoV25, UserName),
    F(ActivePurchaseInfoV25, ResponseCode),
    F(ActivePurchaseInfoV25, ApprovalCode),
    F(ActivePurchaseInfoV25, AuthorizationResponseMessage),
    F(ActivePurchaseInfoV25, TransactionDate),
    F(ActivePurchaseInfoV25, TransactionTime),
    F(ActivePurchaseInfoV25, AccountDataSource),
    F(ActivePurchaseInfoV25, CardType),
    F(ActivePurchaseInfoV25, GroupID),
    F(ActivePurchaseInfoV25, DraftID),
    F(ActivePurchaseInfoV25, AddressVerificationResultCode),
    F(ActivePurchaseInfoV25, RetrievalReferenceNumber),
    F(ActivePurchaseInfoV25, TransactionID),
    F(ActivePurchaseInfoV25, ValidationCode),
    F(ActivePurchaseInfoV25, CardHolderName),
    F(ActivePurchaseInfoV25, SequenceNumber),
    F(ActivePurchaseInfoV25, CardHolderIDCode),
    F(ActivePurchaseInfoV25, AuthorizationSourceCode),
    F(ActivePurchaseInfoV25, TotalPurchaseAmount),
};

constexpr TextField kManualAuthorizationFields[] = {
    F(ManualAuthorizationInfoV25, StoreName),
    F(ManualAuthorizationInfoV25, ApprovalCode),
    F(ManualAuthorizationInfoV25, UserDefined1),
    F(ManualAuthorizationInfoV25, UserDefined2),
    F(ManualAuthorizationInfoV25, UserSequenceNumber),
    F(ManualAuthorizationInfoV25, ParentSequenceNumber),
    F(ManualAuthorizationInfoV25, UserName),
};

constexpr TextField kLookupFields[] = {
    F(LookupTransactionInfoV25, StoreName),
    F(LookupTransactionInfoV25, ParentSequenceNumber),
    F(LookupTransactionInfoV25, MerchantNumber),
    F(LookupTransactionInfoV25, StoreNumber),
    F(LookupTransactionInfoV25, ApprovalCode),
    F(LookupTransactionInfoV25, TransactionDate),
    F(LookupTransactionInfoV25, AccountNumber),
    F(LookupTransactionInfoV25, ExpirationDate),
    F(LookupTransactionInfoV25, Track1Data),
    F(LookupTransactionInfoV25, Track2Data),
    F(LookupTransactionInfoV25, PurchaseAmount),
    F(LookupTransactionInfoV25, AddressVerificationField),
    F(LookupTransactionInfoV25, AddressVerificationResultCode),
    F(LookupTransactionInfoV25, MultipleClearingSequenceNumber),
    F(LookupTransactionInfoV25, MultipleClearingSequenceCount),
    F(LookupTransactionInfoV25, PurchaseIdentifier),
    F(LookupTransactionInfoV25, ResponseCode),
    F(LookupTransactionInfoV25, CardHolderIDCode),
    F(LookupTransactionInfoV25, AccountDataSource),
    F(LookupTransactionInfoV25, TotalPurchaseAmount),
    F(LookupTransactionInfoV25, AuthorizationSourceCode),
    F(LookupTransactionInfoV25, OptionalAmount),
    F(LookupTransactionInfoV25, RetrievalReferenceNumber),
    F(LookupTransactionInfoV25, TransactionID),
    F(LookupTransactionInfoV25, ValidationCode),
    F(LookupTransactionInfoV25, SubAccountNumber),
    F(LookupTransactionInfoV25, UserDefined1),
    F(LookupTransactionInfoV25, UserDefined2),
    F(LookupTransactionInfoV25, UserSequenceNumber),
    F(LookupTransactionInfoV25, UserName),
};

constexpr TextField kPredialFields[] = {
    F(PredialInfoV25, StoreName),
    F(PredialInfoV25, UserDefined1),
    F(PredialInfoV25, UserDefined2),
    F(PredialInfoV25, UserSequenceNumber),
    F(PredialInfoV25, UserName),
};

constexpr TextField kSessionFields[] = {
    F(SessionInfo, StoreName),
    F(SessionInfo, SessionUsername),
    F(SessionInfo, SessionPassword),
    F(SessionInfo, UserDefined1),
    F(SessionInfo, UserDefined2),
    F(SessionInfo, UserSequenceNumber),
    F(SessionInfo, UserName),
};

#undef F

struct KindSpec {
    std::size_t size, sessionOffset;
    const char *reset, *call;
    std::span<const TextField> fields;
};

#define K(S, reset, call, fields) KindSpec{sizeof(S), offsetof(S, SessionId), reset, call, fields}

const KindSpec kKinds[] = {
    K(PassiveAuthorizationInfoV25, "YVResetPassiveAuthorizationInfo", "YVPassiveAuthorization", kPassiveAuthorizationFields),
    K(OfflinePurchaseInfoV25, "YVResetOfflinePurchaseInfo", "YVOfflinePurchase", kOfflinePurchaseFields),
    K(PassiveOnlineAuthorizationReversalInfoV25, "YVResetPassiveOnlineAuthorizationReversalInfo", "YVPassiveOnlineAuthorizationReversal", kPassiveReversalFields),
    K(OfflineReturnInfoV25, "YVResetOfflineReturnInfo", "YVOfflineReturn", kReturnFields),
    K(ActivePurchaseInfoV25, "YVResetActivePurchaseInfo", "YVActivePurchase", kActivePurchaseFields),
    K(ManualAuthorizationInfoV25, "YVResetManualAuthorizationInfo", "YVManualAuthorization", kManualAuthorizationFields),
    K(LookupTransactionInfoV25, "YVResetLookupTransactionInfo", "YVLookupTransaction", kLookupFields),
    K(PredialInfoV25, "YVResetPredialInfo", "YVPredial", kPredialFields),
    K(SessionInfo, "YVResetSessionInfo", "YVBeginSession", kSessionFields),
};

#undef K

const KindSpec& Spec(BlockKind kind) { return kKinds[static_cast<int>(kind)]; }

const TextField* Find(BlockKind kind, std::string_view name) {
    for (const TextField& f : Spec(kind).fields)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

Block::Block(BlockKind kind) : kind_(kind), bytes_(Spec(kind).size, 0) {}

Block::Block(BlockKind kind, const void* bytes) : Block(kind) {
    std::memcpy(bytes_.data(), bytes, bytes_.size());
}

void Block::WriteTo(void* bytes) const { std::memcpy(bytes, bytes_.data(), bytes_.size()); }

std::optional<BlockKind> KindOfExport(std::string_view name) {
    if (name == "YVEndSession") return BlockKind::Session;
    for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k)
        if (name == kKinds[k].reset || name == kKinds[k].call) return static_cast<BlockKind>(k);
    return std::nullopt;
}

void Block::Set(std::string_view field, std::string_view text) {
    const TextField* f = Find(kind_, field);
    if (!f) return;
    unsigned char* at = bytes_.data() + f->offset;
    std::memset(at, 0, f->size);
    std::memcpy(at, text.data(), std::min(text.size(), f->size - 1));
}

std::string Block::Get(std::string_view field) const {
    const TextField* f = Find(kind_, field);
    if (!f) return {};
    const char* at = reinterpret_cast<const char*>(bytes_.data() + f->offset);
    return std::string(at, strnlen(at, f->size));
}

bool Block::Has(std::string_view field) const { return Find(kind_, field) != nullptr; }

std::int32_t Block::SessionId() const {
    std::int32_t id;
    std::memcpy(&id, bytes_.data() + Spec(kind_).sessionOffset, sizeof id);
    return id;
}
void Block::SetSessionId(std::int32_t id) {
    std::memcpy(bytes_.data() + Spec(kind_).sessionOffset, &id, sizeof id);
}
std::int32_t Block::Version() const {
    std::int32_t v;
    std::memcpy(&v, bytes_.data(), sizeof v);
    return v;
}
const char* Block::ResetExport() const { return Spec(kind_).reset; }
const char* Block::CallExport() const { return Spec(kind_).call; }

Block NewBlock(BlockKind kind, const Exports& exports) {
    Block block(kind);
    exports.call(block.ResetExport(), block.data());
    const std::int32_t version = YV_API_VERSION;
    std::memcpy(block.data(), &version, sizeof version);
    return block;
}

std::int32_t Call(Block& block, const Exports& exports, const char* name) {
    return exports.call(name ? name : block.CallExport(), block.data());
}

}  // namespace teller
