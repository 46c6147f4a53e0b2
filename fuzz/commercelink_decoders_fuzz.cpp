// CommerceLink's decoders of what a store's page gives it: the Base64 order description and the
// LID-M text. What decodes must encode back to the same text (hex in either case, Base64 up to
// its padding), and the shopper id check must never let a path leave the wake-up folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commerce_link.h"
#include "web_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = jltweb::DecodeBase64(text)) {
        const std::string unpadded = text.substr(0, text.find('='));
        if (jltweb::DecodeBase64(unpadded) != decoded) std::abort();
        // Bits past the last whole byte are dropped by a decoder: what encodes again has the
        // same length and decodes to the same bytes.
        std::string again = jltweb::EncodeBase64(*decoded);
        if (jltweb::DecodeBase64(again) != decoded) std::abort();
        if (again.substr(0, again.find('=')).size() != unpadded.size()) std::abort();
    }
    if (const auto bytes = commercelink::DecodeHex(text)) {
        if (bytes->size() * 2 != text.size()) std::abort();
    }
    if (jltweb::SafeFileName(text) &&
        (text.find('/') != std::string::npos || text.find("..") != std::string::npos))
        std::abort();
    return 0;
}
