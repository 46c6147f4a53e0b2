// Connection strings from outside bytes: parsing either fails with its status or gives parts
// that were pairs of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storekeep/add_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string dsn, uid, pwd, database;
    const EStatus status =
        storekeep::ParseConnectionString(text.c_str(), &dsn, &uid, &pwd, &database);
    if (status != kStatusSuccess && status != 0x4100E) std::abort();
    if (status == kStatusSuccess && (dsn.size() > text.size() || pwd.size() > text.size()))
        std::abort();
    return 0;
}
