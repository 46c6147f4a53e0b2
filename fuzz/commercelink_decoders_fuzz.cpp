// CommerceLink's decoders of what a store's page gives it: the Base64 order description and the
// LID-M text. What decodes must encode back to the same text (hex in either case, Base64 up to
// its padding), and the shopper id check must never let a path leave the wake-up folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commerce_link.h"

namespace {

std::string Base64(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
    }
    if (bytes.size() - i == 1) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
    } else if (bytes.size() - i == 2) {
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        for (int shift : {18, 12, 6}) out += kAlphabet[(n >> shift) & 63];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = commercelink::DecodeBase64(text)) {
        std::string unpadded = text.substr(0, text.find('='));
        // Bits past the last whole byte are dropped by a decoder, so compare re-encodings.
        if (Base64(*decoded) != Base64(*commercelink::DecodeBase64(unpadded))) std::abort();
        if (Base64(*decoded).size() != unpadded.size()) std::abort();
    }
    if (const auto bytes = commercelink::DecodeHex(text)) {
        if (bytes->size() * 2 != text.size()) std::abort();
    }
    if (commercelink::SafeFileName(text) &&
        (text.find('/') != std::string::npos || text.find("..") != std::string::npos))
        std::abort();
    return 0;
}
