#include <stdexcept>

#include "teller_blocks.h"
#include "yvclnt32.h"

namespace teller {

Exports LibraryExports() {
    struct Entry {
        const char* name;
        std::function<std::int32_t(void*)> call;
    };
    static const Entry kEntries[] = {
        {"YVPassiveAuthorization", YVPassiveAuthorization},
        {"YVOfflinePurchase", YVOfflinePurchase},
        {"YVPassiveOnlineAuthorizationReversal", YVPassiveOnlineAuthorizationReversal},
        {"YVOfflineReturn", YVOfflineReturn},
        {"YVActivePurchase", YVActivePurchase},
        {"YVManualAuthorization", YVManualAuthorization},
        {"YVLookupTransaction", YVLookupTransaction},
        {"YVPredial", YVPredial},
        {"YVResetPassiveAuthorizationInfo", YVResetPassiveAuthorizationInfo},
        {"YVResetOfflinePurchaseInfo", YVResetOfflinePurchaseInfo},
        {"YVResetPassiveOnlineAuthorizationReversalInfo", YVResetPassiveOnlineAuthorizationReversalInfo},
        {"YVResetOfflineReturnInfo", YVResetOfflineReturnInfo},
        {"YVResetActivePurchaseInfo", YVResetActivePurchaseInfo},
        {"YVResetManualAuthorizationInfo", YVResetManualAuthorizationInfo},
        {"YVResetLookupTransactionInfo", YVResetLookupTransactionInfo},
        {"YVResetPredialInfo", YVResetPredialInfo},
        {"YVResetSessionInfo", [](void* b) { YVResetSessionInfo(static_cast<SessionInfo*>(b)); return 0; }},
        {"YVBeginSession", [](void* b) { return YVBeginSession(static_cast<SessionInfo*>(b)); }},
        {"YVEndSession", [](void* b) { return YVEndSession(static_cast<SessionInfo*>(b)); }},
    };
    Exports e;
    e.call = [](const std::string& name, void* block) -> std::int32_t {
        for (const Entry& entry : kEntries)
            if (name == entry.name) return entry.call(block);
        throw std::logic_error("no export " + name);
    };
    e.statusText = [](std::int32_t status) {
        char text[100] = {};
        YVGetReturnStatusMessage(status, text);
        return std::string(text);
    };
    return e;
}

}  // namespace teller
