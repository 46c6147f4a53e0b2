// A group's "GroupStores" text as the administrator writes it: each store comes once, and the
// stores written back in their form read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "intake/session_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto stores =
        fwd::ParseGroupStores(std::string_view(reinterpret_cast<const char*>(data), size));
    if (std::set<long>(stores.begin(), stores.end()).size() != stores.size()) std::abort();
    std::string text;
    for (long store : stores) text += std::to_string(store) + ":";
    if (fwd::ParseGroupStores(text) != stores) std::abort();
    return 0;
}
