// The library's exports. Each is a thin door to calls.h or blocks.h: errors come back as
// statuses, never as exceptions, and a call keeps nothing once it returns.
#include <cstring>

#include "blocks.h"
#include "calls.h"
#include "status_texts.h"
#include "yvclnt32.h"

#define YV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using yvclnt::Kind;

template <typename F>
std::int32_t Guarded(F&& call) {
    // Nothing may leave the library as an exception; memory running out is a failed call.
    try {
        return call();
    } catch (...) {
        return yvclnt::kNoSocket;
    }
}

char* CopyText(const std::string& text, char* buffer) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

}  // namespace

YV_EXPORT int32_t PassiveAuthorization(PassiveAuthorizationInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kPassiveAuthorization, info, false); });
}

YV_EXPORT int32_t PassiveOnlineAuthorizationReversal(PassiveOnlineAuthorizationReversalInfo* info) {
    return Guarded(
        [&] { return yvclnt::Transact(Kind::kPassiveOnlineAuthorizationReversal, info, false); });
}

YV_EXPORT int32_t ActivePurchase(ActivePurchaseInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kActivePurchase, info, false); });
}

YV_EXPORT int32_t ActiveCreditCardReversal(ActiveCreditCardReversalInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kActiveCreditCardReversal, info, false); });
}

YV_EXPORT int32_t OfflinePurchase(OfflinePurchaseInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kOfflinePurchase, info, false); });
}

YV_EXPORT int32_t OfflineReturn(OfflineReturnInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kOfflineReturn, info, false); });
}

YV_EXPORT int32_t AdjustDraft(AdjustDraftInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kAdjustDraft, info, false); });
}

YV_EXPORT int32_t Predial(PredialInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kPredial, info, false); });
}

YV_EXPORT int32_t ManualAuthorization(ManualAuthorizationInfo* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kManualAuthorization, info, false); });
}

YV_EXPORT int32_t ResetPassiveAuthorizationInfo(PassiveAuthorizationInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kPassiveAuthorization), info);
    return 0;
}

YV_EXPORT int32_t
ResetPassiveOnlineAuthorizationReversalInfo(PassiveOnlineAuthorizationReversalInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kPassiveOnlineAuthorizationReversal), info);
    return 0;
}

YV_EXPORT int32_t ResetActivePurchaseInfo(ActivePurchaseInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kActivePurchase), info);
    return 0;
}

YV_EXPORT int32_t ResetActiveCreditCardReversalInfo(ActiveCreditCardReversalInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kActiveCreditCardReversal), info);
    return 0;
}

YV_EXPORT int32_t ResetOfflinePurchaseInfo(OfflinePurchaseInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kOfflinePurchase), info);
    return 0;
}

YV_EXPORT int32_t ResetOfflineReturnInfo(OfflineReturnInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kOfflineReturn), info);
    return 0;
}

YV_EXPORT int32_t ResetAdjustDraftInfo(AdjustDraftInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kAdjustDraft), info);
    return 0;
}

YV_EXPORT int32_t ResetPredialInfo(PredialInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kPredial), info);
    return 0;
}

YV_EXPORT int32_t ResetManualAuthorizationInfo(ManualAuthorizationInfo* info) {
    yvclnt::ResetUnversioned(yvclnt::Block(Kind::kManualAuthorization), info);
    return 0;
}

YV_EXPORT char* GetReturnStatusMessage(int32_t status, char* text) {
    return CopyText(yvclnt::ShortStatusText(status), text);
}

YV_EXPORT int32_t YVPassiveAuthorization(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kPassiveAuthorization, info, true); });
}

YV_EXPORT int32_t YVPassiveOnlineAuthorizationReversal(void* info) {
    return Guarded(
        [&] { return yvclnt::Transact(Kind::kPassiveOnlineAuthorizationReversal, info, true); });
}

YV_EXPORT int32_t YVActivePurchase(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kActivePurchase, info, true); });
}

YV_EXPORT int32_t YVActiveCreditCardReversal(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kActiveCreditCardReversal, info, true); });
}

YV_EXPORT int32_t YVOfflinePurchase(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kOfflinePurchase, info, true); });
}

YV_EXPORT int32_t YVOfflineReturn(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kOfflineReturn, info, true); });
}

YV_EXPORT int32_t YVAdjustDraft(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kAdjustDraft, info, true); });
}

YV_EXPORT int32_t YVPredial(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kPredial, info, true); });
}

YV_EXPORT int32_t YVManualAuthorization(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kManualAuthorization, info, true); });
}

YV_EXPORT int32_t YVResetPassiveAuthorizationInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kPassiveAuthorization), info);
    return 0;
}

YV_EXPORT int32_t YVResetPassiveOnlineAuthorizationReversalInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kPassiveOnlineAuthorizationReversal), info);
    return 0;
}

YV_EXPORT int32_t YVResetActivePurchaseInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kActivePurchase), info);
    return 0;
}

YV_EXPORT int32_t YVResetActiveCreditCardReversalInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kActiveCreditCardReversal), info);
    return 0;
}

YV_EXPORT int32_t YVResetOfflinePurchaseInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kOfflinePurchase), info);
    return 0;
}

YV_EXPORT int32_t YVResetOfflineReturnInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kOfflineReturn), info);
    return 0;
}

YV_EXPORT int32_t YVResetAdjustDraftInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kAdjustDraft), info);
    return 0;
}

YV_EXPORT int32_t YVResetPredialInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kPredial), info);
    return 0;
}

YV_EXPORT int32_t YVResetManualAuthorizationInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kManualAuthorization), info);
    return 0;
}

YV_EXPORT char* YVGetReturnStatusMessage(int32_t status, char* text) {
    return CopyText(yvclnt::FullStatusText(status), text);
}
YV_EXPORT int32_t YVLookupTransaction(void* info) {
    return Guarded([&] { return yvclnt::Transact(Kind::kLookupTransaction, info, true); });
}
YV_EXPORT int32_t YVResetLookupTransactionInfo(void* info) {
    yvclnt::ResetVersioned(yvclnt::Block(Kind::kLookupTransaction), info);
    return 0;
}
YV_EXPORT int32_t YVGetCurrentAPIVersion(void) { return YV_API_VERSION; }
YV_EXPORT int32_t YVBeginSession(SessionInfo* info) {
    return Guarded([&] { return yvclnt::BeginSession(info); });
}
YV_EXPORT int32_t YVEndSession(SessionInfo* info) {
    return Guarded([&] { return yvclnt::EndSession(info); });
}
YV_EXPORT void YVResetSessionInfo(SessionInfo* info) {
    if (info->APIVersion == YV_API_VERSION) {
        std::memset(info, 0, sizeof *info);
        info->APIVersion = YV_API_VERSION;
    }
}
YV_EXPORT int32_t YVDllParameterInfoTest(void* info) {
    return Guarded([&] { return yvclnt::ParameterInfoTest(info); });
}
