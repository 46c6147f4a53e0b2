#include "common/group_stores.h"

#include <algorithm>
#include <cstdlib>

namespace fwd {

std::vector<long> ParseGroupStores(std::string_view text) {
    std::vector<long> stores;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t colon = text.find(':', at);
        if (colon == std::string_view::npos) colon = text.size();
        if (colon > at) {
            const std::string number(text.substr(at, colon - at));
            const long store = std::strtol(number.c_str(), nullptr, 10);
            if (std::find(stores.begin(), stores.end(), store) == stores.end())
                stores.push_back(store);
        }
        at = colon + 1;
    }
    return stores;
}

std::string FormatGroupStores(const std::vector<long>& stores) {
    std::string text;
    for (const long store : stores) text += std::to_string(store) + ":";
    return text;
}

}  // namespace fwd
