#include "packet/amounts.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace orlen {

std::size_t FormatAmountChars(double amount, char* buffer) {
    auto r = std::to_chars(buffer, buffer + kAmountCharsMax, amount, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return 0;
    return static_cast<std::size_t>(r.ptr - buffer);
}

double ParseAmountText(const char* text, std::size_t length) {
    char kept[256] = {};
    std::size_t n = 0;
    bool negative = false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.') {
            if (n < sizeof kept) kept[n++] = c;
        } else if (c == '-' || c == 'C' || c == 'c') {
            negative = true;
        }
    }
    double value = 0;
    std::from_chars(kept, kept + n, value, std::chars_format::fixed);
    return negative ? -value : value;
}

namespace {

void ToPStr(const char* chars, std::size_t n, std::uint8_t* out) {
    n = std::min<std::size_t>(n, 255);
    std::memcpy(out + 1, chars, n);
    out[0] = static_cast<std::uint8_t>(n);
}

}  // namespace

void AmountToPStr(double amount, std::uint8_t* out) { AmountToPStrSignLast(amount, out, 0); }

void AmountToPStrSignLast(double amount, std::uint8_t* out, int mode) {
    char buffer[kAmountCharsMax];
    std::size_t n = FormatAmountChars(amount, buffer);
    if (mode == 1 && n > 0 && buffer[0] == '-') {
        std::memmove(buffer, buffer + 1, n - 1);
        buffer[n - 1] = '-';
    }
    ToPStr(buffer, n, out);
}

bool PStrToAmount(const std::uint8_t* text, double& amount) {
    amount = ParseAmountText(reinterpret_cast<const char*>(text + 1), text[0]);
    return true;
}

void FormatZonedAmount(double amount, std::uint8_t* out) {
    char buffer[kAmountCharsMax];
    std::size_t n = FormatAmountChars(amount, buffer);
    char digits[kAmountCharsMax];
    std::size_t d = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (buffer[i] >= '0' && buffer[i] <= '9') digits[d++] = buffer[i];
    if (d > 0) {
        const char* signs = amount < 0 ? "}JKLMNOPQR" : "{ABCDEFGHI";
        digits[d - 1] = signs[digits[d - 1] - '0'];
    }
    ToPStr(digits, d, out);
}

double RoundToCents(double amount) {
    if (amount == 0) return amount;
    char buffer[kAmountCharsMax];
    std::size_t n = FormatAmountChars(amount, buffer);
    double value = amount;
    std::from_chars(buffer, buffer + n, value);
    return value;
}

int ValidateAmountText(const std::uint8_t* text, int maxDecimals) {
    constexpr int kInvalid = 11;
    const char* p = reinterpret_cast<const char*>(text + 1);
    std::size_t n = text[0], i = 0;
    if (i < n && p[i] == '$') ++i;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            if (point && ++decimals > maxDecimals) return kInvalid;
        } else if (c == ',') {
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return kInvalid;
        }
    }
    return digits > 0 ? 0 : kInvalid;
}

}  // namespace orlen
