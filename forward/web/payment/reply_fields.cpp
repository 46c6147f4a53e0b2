#include "reply_fields.h"

#include <cstdio>
#include <cstdlib>

namespace yvr {
namespace {

// As the C library reads a decimal number: blanks, a sign, digits up to the first other
// character; 0 for none. Saturates rather than overflowing.
std::int64_t Decimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n > (INT64_MAX - 9) / 10) return negative ? INT64_MIN : INT64_MAX;
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

}  // namespace

std::optional<std::string> FormatDate(com::Date date) {
    com::DateParts p;
    if (!com::DateToParts(date, p)) return std::nullopt;
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", p.year % 100, p.month, p.day);
    return text;
}

std::optional<std::string> FormatTime(com::Date date) {
    com::DateParts p;
    if (!com::DateToParts(date, p)) return std::nullopt;
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", p.hour, p.minute, p.second);
    return text;
}

std::string Cents(com::Currency amount) { return std::to_string(amount.value / 100); }

std::string ExpirationText(std::int32_t month, std::int32_t year) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d", month, year % 100);
    return text;
}

std::optional<com::Date> ParseDate(std::string_view yymmdd) {
    const std::int64_t n = Decimal(yymmdd);
    if (n < 0 || n > 999999) return std::nullopt;
    const auto yy = static_cast<int>(n / 10000);
    com::DateParts p;
    p.year = yy <= 50 ? 2000 + yy : 1900 + yy;
    p.month = static_cast<int>(n % 10000 / 100);
    p.day = static_cast<int>(n % 100);
    com::Date date;
    if (!com::DateFromParts(p, date)) return std::nullopt;
    return date;
}

std::optional<com::Date> ParseTime(std::string_view hhmmss) {
    const std::int64_t n = Decimal(hhmmss);
    if (n < 0 || n > 999999) return std::nullopt;
    com::DateParts p;
    p.hour = static_cast<int>(n / 10000);
    p.minute = static_cast<int>(n % 10000 / 100);
    p.second = static_cast<int>(n % 100);
    com::Date date;
    if (!com::DateFromParts(p, date)) return std::nullopt;
    return date;
}

std::pair<std::int32_t, std::int32_t> ParseExpiration(std::string_view mmyy) {
    std::int64_t n = Decimal(mmyy);
    if (n > INT32_MAX) n = INT32_MAX;
    if (n < INT32_MIN) n = INT32_MIN;
    return {static_cast<std::int32_t>(n / 100), static_cast<std::int32_t>(n % 100)};
}

std::optional<com::Currency> ParseCents(std::string_view cents) {
    const std::int64_t c = Decimal(cents);
    if (c > INT64_MAX / 100 || c < INT64_MIN / 100) return std::nullopt;
    return com::Currency{c * 100};
}

}  // namespace yvr
