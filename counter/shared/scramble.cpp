#include "shared/scramble.h"

namespace zov {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A pair read as the number text "&H0" followed by the pair: the digits up to the first character
// that is not one.
std::int32_t PairValue(const char* p, std::size_t n) {
    std::int32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int d = HexDigit(p[i]);
        if (d < 0) break;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

std::int32_t ScrambleStartKey(std::int32_t key) {
    // In 64 bits, so that a key near the 32-bit limit cannot overflow.
    return static_cast<std::int32_t>(
        (static_cast<std::int64_t>(key) + kScrambleOffset) % kScrambleModulus + kScrambleModulus);
}

void StrScrambleHex(std::string& result, std::int32_t& key, const std::string& text,
                    ScrambleDigits digits) {
    const char* hex = digits == ScrambleDigits::kLower ? kLowerDigits : kUpperDigits;
    std::int32_t k = ScrambleStartKey(key);
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        std::int32_t x = k ^ c;
        out += hex[(x >> 4) & 0xF];
        out += hex[x & 0xF];
        k = c ^ kScrambleChain;
    }
    key = k;
    result = std::move(out);
}

void StrUnscrambleHex(std::string& result, const std::int32_t& key, const std::string& text) {
    if (text.empty() || text.find(',') != std::string::npos || text[0] == '"') {
        result = text;
        return;
    }
    std::int32_t k = ScrambleStartKey(key);
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        std::int32_t c = PairValue(text.data() + i, 2) ^ k;
        out += static_cast<char>(c);
        k = c ^ kScrambleChain;
    }
    result = std::move(out);
}

}  // namespace zov
