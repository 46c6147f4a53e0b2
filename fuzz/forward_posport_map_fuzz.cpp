// A posport map text as the administrator writes it: what it parses to must format to a text
// that parses whole to the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/posport_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fwd::CPosportMapList list;
    list.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = list.Format();
    fwd::CPosportMapList again;
    if (!again.Parse(text) || again.Format() != text || again.GetCount() != list.GetCount())
        std::abort();
    return 0;
}
