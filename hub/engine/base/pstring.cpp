#include "base/pstring.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/engine_state.h"

namespace orlen {

namespace {
bool IsDigit(Byte c) { return c >= '0' && c <= '9'; }
bool IsLetter(Byte c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsPunct(Byte c) { return c > ' ' && c < 0x7F && !IsDigit(c) && !IsLetter(c); }
Byte Upper(Byte c) { return c >= 'a' && c <= 'z' ? Byte(c - 32) : c; }

// Keeps the characters that pass; the rest go.
template <class Keep>
void Filter(Byte* s, Keep keep) {
    int out = 0;
    for (int i = 1; i <= s[0]; ++i) {
        if (keep(s[i])) s[++out] = s[i];
    }
    s[0] = Byte(out);
}

int Digits(int n, char* text) { return std::snprintf(text, 12, "%d", n < 0 ? 0 : n); }
}  // namespace

void PStrCopy(const Byte* source, Byte* destination) {
    if (destination == nullptr || source == nullptr) return;
    std::memmove(destination, source, std::size_t(source[0]) + 1);
}

void PStrCopyMax(Byte* destination, const Byte* source, int max) {
    if (destination == nullptr || source == nullptr) return;
    const int n = max < 0 ? 0 : (source[0] < max ? source[0] : max);
    std::memmove(destination + 1, source + 1, std::size_t(n));
    destination[0] = Byte(n);
}

void PStrAppend(Byte* destination, const Byte* source, int slotSize) {
    const int room = (slotSize > 256 ? 256 : slotSize) - 1 - destination[0];
    if (room <= 0) return;
    const int n = source[0] < room ? source[0] : room;
    std::memmove(destination + 1 + destination[0], source + 1, std::size_t(n));
    destination[0] = Byte(destination[0] + n);
}

bool PStrAppendChecked(Byte* destination, const Byte* source) {
    if (destination[0] + source[0] > 253) return true;
    PStrAppend(destination, source);
    return false;
}

void PStrAppendQuote(Byte* destination) {
    const Byte quote[2] = {1, '"'};
    PStrAppend(destination, quote);
}

void PStrAppendNumber(Byte* destination, std::int16_t n) {
    char text[12];
    const int length = Digits(n, text);
    Byte digits[12];
    digits[0] = Byte(length);
    std::memcpy(digits + 1, text, std::size_t(length));
    PStrAppend(destination, digits);
}

void NumToPStr(Byte* destination, int n) {
    destination[0] = 0;
    PStrAppendNumber(destination, std::int16_t(n));
}

void NumToPStrOrHashes(Byte* destination, int n) {
    if (n == 0) {
        const Byte hashes[4] = {3, '#', '#', '#'};
        PStrAppend(destination, hashes);
    } else {
        PStrAppendNumber(destination, std::int16_t(n));
    }
}

void NumToPStrPadded(Byte* destination, int n, int width, int alignment, Byte fill) {
    NumToPStr(destination, n);
    PStrPad(destination, width, alignment, fill);
}

void PStrPad(Byte* string, int width, int alignment, Byte fill) {
    if (width < 0) width = 0;
    if (width > 255) width = 255;
    const int length = string[0];
    if (length >= width) {
        string[0] = Byte(width);
        return;
    }
    if (alignment == 2) {
        std::memmove(string + 1 + (width - length), string + 1, std::size_t(length));
        std::memset(string + 1, fill, std::size_t(width - length));
    } else {
        std::memset(string + 1 + length, fill, std::size_t(width - length));
    }
    string[0] = Byte(width);
}

bool PStrEqual(const Byte* a, const Byte* b, bool exact) {
    if (a[0] != b[0]) return false;
    for (int i = 1; i <= a[0]; ++i) {
        if (exact ? a[i] != b[i] : Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

int PStrCompare(const Byte* a, const Byte* b, bool exact) {
    const int common = a[0] < b[0] ? a[0] : b[0];
    for (int i = 1; i <= common; ++i) {
        const int x = exact ? a[i] : Upper(a[i]);
        const int y = exact ? b[i] : Upper(b[i]);
        if (x != y) return x - y;
    }
    return int(a[0]) - int(b[0]);
}

void PStrTrim(Byte* string) {
    int start = 1, end = string[0];
    while (start <= end && string[start] <= ' ') ++start;
    while (end >= start && string[end] <= ' ') --end;
    const int n = end - start + 1;
    std::memmove(string + 1, string + start, std::size_t(n > 0 ? n : 0));
    string[0] = Byte(n > 0 ? n : 0);
}

void PStrDelete(Byte* string, int position, int count) {
    const int length = string[0];
    if (position < 1 || position > length || count <= 0) return;
    if (count > length - position + 1) count = length - position + 1;
    std::memmove(string + position, string + position + count,
                 std::size_t(length - position - count + 1));
    string[0] = Byte(length - count);
}

void PStrKeepDigits(Byte* string, bool keepMinus) {
    Filter(string, [&](Byte c) { return IsDigit(c) || (keepMinus && c == '-'); });
}

void PStrRemoveLetters(Byte* string) {
    Filter(string, [](Byte c) { return !IsLetter(c); });
}

void PStrBlankNonPrintable(Byte* string) {
    for (int i = 1; i <= string[0]; ++i) {
        const Byte c = string[i];
        if (!(IsLetter(c) || IsDigit(c) || IsPunct(c) || c == ' ')) string[i] = ' ';
    }
}

void ToPrintableChars(const Byte* source, Byte* destination, int n) {
    for (int i = 0; i < n; ++i) {
        const Byte c = source[i];
        destination[i] = IsLetter(c) || IsDigit(c) || IsPunct(c) ? c : Byte(' ');
    }
}

bool PStrIsAllDigits(const Byte* string) {
    for (int i = 1; i <= string[0]; ++i) {
        if (!IsDigit(string[i])) return false;
    }
    return true;
}

void CStrToPStr(const char* source, Byte* destination) {
    std::size_t n = std::strlen(source);
    if (n > 255) n = 255;
    std::memmove(destination + 1, source, n);
    destination[0] = Byte(n);
}

void PStrToCStr(const Byte* source, char* destination) {
    const std::size_t n = source[0];
    std::memmove(destination, source + 1, n);
    destination[n] = 0;
}

void CStrToPStrInPlace(char* buffer) {
    std::size_t n = std::strlen(buffer);
    if (n > 255) n = 255;
    std::memmove(buffer + 1, buffer, n);
    buffer[0] = char(Byte(n));
}

void PStrToCStrInPlace(Byte* buffer) {
    const std::size_t n = buffer[0];
    std::memmove(buffer, buffer + 1, n);
    buffer[n] = 0;
}

void CStrCopyN(char* destination, const char* source, std::size_t n) {
    const std::size_t length = strnlen(source, n);
    std::memmove(destination, source, length);
    destination[length] = 0;
}

char* NextField(char* text, const char* delimiters) {
    char*& scan = E().nextFieldScan;
    if (text != nullptr) scan = text;
    if (scan == nullptr) return nullptr;
    char* field = scan;
    char* end = std::strpbrk(field, delimiters);
    if (end != nullptr) {
        *end = 0;
        scan = end + 1;
    } else {
        scan = nullptr;
        if (*field == 0) return nullptr;
    }
    return field;
}

long RoundUpToMultiple(long a, long b) {
    if (b == 0) return a;
    const long rest = a % b;
    return rest == 0 ? a : a + (b - rest);
}

void XorBytes(Byte* buffer, const Byte* mask, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) buffer[i] ^= mask[i];
}

char HexDigit(int n) { return "0123456789ABCDEF"[n & 0xF]; }

bool LuhnCheck(const char* digits, int length) {
    if (length < 1) return false;
    int sum = 0;
    bool twice = true;  // the digit left of the check digit is doubled
    for (int i = length - 2; i >= 0; --i) {
        int d = digits[i] & 0xF;
        if (twice) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return (10 - sum % 10) % 10 == (digits[length - 1] & 0xF);
}

void FormatDecimal4(double value, Byte* out) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    text[23] = 0;
    CStrToPStr(text, out);
}

std::int32_t ParseNumber(const char* text, int base, int* consumed) {
    EngineState& e = E();
    std::uint32_t value = 0;
    bool negative = false, digits = false, sign = false;
    int i = 0;
    for (;; ++i) {
        const Byte c = Byte(text[i]);
        if (!digits) {
            if (c == '-') {
                if (sign) break;
                sign = negative = true;
                continue;
            }
            if (c == '$') {
                base = 16;
                continue;
            }
            if (c == '\'' && e.characterConstants) {
                base = 256;
                ++i;
                while (text[i] != 0 && text[i] != '\'') value = value * 256 + Byte(text[i++]);
                if (text[i] == '\'') ++i;
                digits = true;
                break;
            }
            if (c == ' ') continue;
        }
        int d;
        if (IsDigit(c)) {
            d = c - '0';
        } else if (IsLetter(c)) {
            d = Upper(c) - 'A' + 10;
        } else {
            break;
        }
        if (d >= base) break;
        value = value * std::uint32_t(base) + std::uint32_t(d);
        digits = true;
    }
    e.lastNumberBase = base;
    if (consumed != nullptr) *consumed = i;
    return std::int32_t(negative ? 0u - value : value);
}

std::int32_t PStrToNumberBase(Byte* string, int base, int* consumed) {
    Byte saved[256];
    PStrCopy(string, saved);
    PStrToCStrInPlace(string);
    const std::int32_t value = ParseNumber(reinterpret_cast<char*>(string), base, consumed);
    PStrCopy(saved, string);
    return value;
}

std::int32_t PStrToNumber(Byte* string, int* consumed) {
    return PStrToNumberBase(string, 10, consumed);
}

}  // namespace orlen
