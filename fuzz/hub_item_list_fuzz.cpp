// Counted item lists as setup records and plug-ins hold them: the input is the list, walked to
// each of its entries, to its end and searched for each entry's item and for one it may lack.
// Every entry found lies wholly inside the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "setup/records.h"

namespace {

void Check(const orlen::Byte* entry, const orlen::Byte* list, std::size_t size, bool whole) {
    if (entry == nullptr) return;
    if (entry < list + 2 || entry > list + size) std::abort();
    if (whole && (entry + 5 > list + size || entry + 5 + entry[4] > list + size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    // A copy of the exact size, so that a read past the list is caught.
    std::vector<Byte> list(data, data + size);
    const Byte* at = list.data();
    if (size < 2) {
        if (ItemListNth(at, 0, size) || ItemListEnd(at, size) || ItemListFind(at, 1, size))
            std::abort();
        return 0;
    }
    std::int16_t count;
    std::memcpy(&count, at, 2);
    for (int n = -1; n <= count + 1 && n < 2000; ++n) {
        const Byte* entry = ItemListNth(at, n, size);
        Check(entry, at, size, n < count);
        if (entry != nullptr && n < count) {
            std::int16_t item;
            std::memcpy(&item, entry, 2);
            const Byte* found = ItemListFind(at, item, size);
            if (found == nullptr || found > entry) std::abort();
            Check(found, at, size, true);
        }
    }
    Check(ItemListEnd(at, size), at, size, false);
    Check(ItemListFind(at, 0x7FFF, size), at, size, true);
    return 0;
}
