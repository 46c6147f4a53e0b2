// The wake-up extension's reading of a request's query: any text gives a shopper id no longer
// than the query, and an id the file-name check accepts never leads out of the wake-up folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "iisnudge.h"
#include "web_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string query(reinterpret_cast<const char*>(data), size);
    const std::string id = iisnudge::ShopperIdFromQuery(query);
    if (id.size() > query.size()) std::abort();
    if (jltweb::SafeFileName(id) &&
        (id.find_first_of(std::string("/\\:\0", 4)) != std::string::npos ||
         id.find("..") != std::string::npos))
        std::abort();
    return 0;
}
