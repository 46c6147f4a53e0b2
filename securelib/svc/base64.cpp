#include "svc/base64.h"

#include <cstring>
#include <string>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits of a character, -1 outside the alphabet.
int Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

EVKLErrorCode CVKLBase64::Encode(CVKLItem* out, CVKLItem* in) {
    if (out == nullptr || in == nullptr) return eVKL_InvalidArgument;
    const unsigned char* bytes = in->GetBuffer();
    const unsigned length = bytes == nullptr ? 0 : in->GetLength();
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (unsigned i = 0; i < length; i += 3) {
        const unsigned rest = length - i;
        const unsigned group = (bytes[i] << 16) | (rest > 1 ? bytes[i + 1] << 8 : 0) |
                               (rest > 2 ? bytes[i + 2] : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += rest > 2 ? kAlphabet[group & 63] : '=';
    }
    static const unsigned char kNone = 0;
    out->Init(text.empty() ? &kNone : reinterpret_cast<const unsigned char*>(text.data()),
              static_cast<unsigned>(text.size()));
    return eVKL_OK;
}

EVKLErrorCode CVKLBase64::Decode(CVKLItem* out, CVKLItem* in) {
    if (out == nullptr || in == nullptr) return eVKL_InvalidArgument;
    const unsigned char* text = in->GetBuffer();
    unsigned length = text == nullptr ? 0 : in->GetLength();
    if (length > 0) {
        const void* nul = std::memchr(text, 0, length);
        if (nul != nullptr) length = static_cast<unsigned>(static_cast<const unsigned char*>(nul) - text);
    }
    std::string bytes;
    bytes.reserve(length / 4 * 3);
    unsigned i = 0;
    while (i < length) {
        if (length - i < 4) return eVKL_InvalidArgument;
        const int a = Value(text[i]), b = Value(text[i + 1]);
        const bool oneByte = text[i + 2] == '=';
        const int c = oneByte ? 0 : Value(text[i + 2]);
        const bool twoBytes = !oneByte && text[i + 3] == '=';
        const int d = oneByte || twoBytes ? 0 : Value(text[i + 3]);
        if (a < 0 || b < 0 || c < 0 || d < 0) return eVKL_InvalidArgument;
        if (oneByte && text[i + 3] != '=' && Value(text[i + 3]) < 0) return eVKL_InvalidArgument;
        const unsigned group = (a << 18) | (b << 12) | (c << 6) | d;
        bytes += static_cast<char>(group >> 16);
        if (!oneByte) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (!oneByte && !twoBytes) bytes += static_cast<char>(group & 0xFF);
        i += 4;
        if (i < length && text[i] == '\r') {
            ++i;
            if (i < length && text[i] == '\n') ++i;
        }
    }
    static const unsigned char kNone = 0;
    out->Init(bytes.empty() ? &kNone : reinterpret_cast<const unsigned char*>(bytes.data()),
              static_cast<unsigned>(bytes.size()));
    return eVKL_OK;
}
