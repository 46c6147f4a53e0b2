// Form text as the payment service answers it: every pair decoded has a name and a value, and
// encoding the pairs again and decoding that gives the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "message_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sslpay::PairList pairs = sslpay::FormDecodeList(text);
    for (const sslpay::Pair& p : pairs)
        if (p.name.empty() || p.value.empty() || p.name.find('\0') != std::string::npos ||
            p.value.find('\0') != std::string::npos)
            std::abort();
    const sslpay::PairList again = sslpay::FormDecodeList(sslpay::FormEncodeList(pairs));
    if (again.size() != pairs.size()) std::abort();
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (again[i].name != pairs[i].name || again[i].value != pairs[i].value) std::abort();
    return 0;
}
