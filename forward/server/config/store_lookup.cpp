#include "config/store_lookup.h"

namespace fwd {

long FindStore(CServerConfiguration& config, std::string_view merchant, std::string_view store) {
    long found = -1;
    const long count = config.GetStoreCount();
    for (long i = 0; i < count; ++i) {
        if (config.GetValidStore(i) != 0 && config.GetMerchantNumber(i) == merchant &&
            config.GetStoreNumberText(i) == store)
            found = i;
    }
    return found;
}

bool HasStoreController(CServerConfiguration& config, long store) {
    return store >= 0 && store < config.GetStoreCount() && config.GetValidStore(store) != 0;
}

}  // namespace fwd
