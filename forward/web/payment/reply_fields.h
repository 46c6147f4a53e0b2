#pragma once
// The payment object's conversions between its typed properties and the wire's texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/com.h"

namespace yvr {

// "%y%m%d" and "%H%M%S" of the date's own calendar fields; none for a date without them.
std::optional<std::string> FormatDate(com::Date date);
std::optional<std::string> FormatTime(com::Date date);
// Whole cents: value × 100 / 10000, toward zero.
std::string Cents(com::Currency amount);
// "%02d%02d" of the month and the year modulo 100.
std::string ExpirationText(std::int32_t month, std::int32_t year);

// The returned fields read as decimal numbers (leading blanks and a sign allowed, reading stops
// at the first other character). None where they make no value: a date that is no calendar
// day, cents past the currency's range.
std::optional<com::Date> ParseDate(std::string_view yymmdd);
std::optional<com::Date> ParseTime(std::string_view hhmmss);
// Month and two-digit year of MMYY.
std::pair<std::int32_t, std::int32_t> ParseExpiration(std::string_view mmyy);
std::optional<com::Currency> ParseCents(std::string_view cents);

}  // namespace yvr
