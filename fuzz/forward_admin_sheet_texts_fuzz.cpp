// The texts the administrator's property sheet takes from the server: the data-source list,
// cut at ";", and a group's stores text. Every listed piece stood in front of a ";", and a
// group's stores come once each and read the same once written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "sheet/security_page.h"
#include "sheet/server_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    for (const std::string& piece : fwd::SplitDataSources(text)) {
        if (piece.find(';') != std::string::npos) std::abort();
        joined += piece + ";";
    }
    if (text.compare(0, joined.size(), joined) != 0) std::abort();
    if (text.find(';', joined.size()) != std::string::npos) std::abort();

    fwd::CGroupInfo group;
    group.SetStoresText(text);
    const auto& stores = group.Stores();
    if (std::set<std::int32_t>(stores.begin(), stores.end()).size() != stores.size()) std::abort();
    if (group.StoreSet().size() != stores.size()) std::abort();
    fwd::CGroupInfo again;
    again.SetStoresText(group.GetStoresText());
    if (again.Stores() != stores) std::abort();
    return 0;
}
