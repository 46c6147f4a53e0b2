// A reply record from the hub as the pipeline component's request object reads it: every reply
// key's first match, to the next TAB or the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth_xapi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hubpay::CAuthXAPI api;
    api.ReadReply(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, value] : api.reply) {
        if (value.find('\t') != std::string::npos || value.size() > size) __builtin_trap();
    }
    return 0;
}
