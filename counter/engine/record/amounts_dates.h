#pragma once
// Amounts, dates and check values in the engine's two internal forms: amounts as whole cents
// without separator ("1234" is 12.34), dates as MMDDYY with the sortable keys YYMMDD and HHMMSS.
// Conversions to and from the merchant's formats read the separator pair (format setting 31) and
// the date order (format setting 30). Two-digit years below 80 are in the 2000s.
#include <cstdint>
#include <string_view>

#include "runtime/engine_globals.h"

namespace zov {

// Results of ExpiryCheck (message numbers).
inline constexpr std::int32_t kExpiryInvalidMonth = 170, kExpiryExpired = 171;

// Cents text of an amount in entry form: the first separator character marks the decimals
// (" 12.3 " gives "1230"); text without it is already cents.
Str AmountToCents(const Str& amount);

namespace detail {
std::int32_t CentsValueOfText(const Str& amount);
}  // namespace detail

// The number AmountToCents spells (StrValInt of its text), without making the text: the text is
// always that number as std::to_string writes it. An empty amount (most optional fields) is 0
// without a call.
inline std::int32_t AmountToCentsValue(const Str& amount) {
    return amount.empty() ? 0 : detail::CentsValueOfText(amount);
}

// AmountToCents into a kept text, whose room serves from call to call.
void AmountToCentsInto(const Str& amount, Str& out);

// Cents with the k-th separator character before the last two digits, at least one digit before
// it; the plain cents text when the separator pair has no k-th character.
Str AmountWithSeparator(const Str& amount, const std::int32_t& k);

// The display form: AmountWithSeparator with the second separator character.
Str AmountDisplay(const Str& amount);

// -1, 0 or 1: the sign of a - b of two whole-number texts.
std::int32_t StrCompareNum(const Str& a, const Str& b);

// The first width characters right-justified in width with leading "0"; "" when width < 1.
Str StrZeroPad(const Str& text, const std::int32_t& width);

// The magnitude zero-padded to width; a negative number's first character becomes "-".
Str StrZeroPadInt(const std::int32_t& number, const std::int32_t& width);

// The trimmed text without its "-" zero-padded to width; with a "-" the first character is "-".
Str StrZeroPadSigned(const Str& amount, const std::int32_t& width);
// The same appended to out.
void AppendZeroPadSigned(Str& out, std::string_view amount, std::int32_t width);
// The same written over the width characters at out, which must not overlap amount.
void WriteZeroPadSigned(char* out, std::string_view amount, std::size_t width);
// StrZeroPadSigned(AmountToCents(amount), width) appended to out.
void AppendCentsPadded(Str& out, const Str& amount, std::int32_t width);
// The same text written over width characters of room.
void WriteCentsPadded(char* out, const Str& amount, std::size_t width);

// Zoned-decimal field of the width: the last digit carries the sign ("{", "A".."I" positive;
// "}", "J".."R" negative).
Str AmountOverpunch(const Str& amount, const std::int32_t& width);

// Removes leading blanks and then one leading "1" from the variable; returns its digits only.
Str StrDigitsOnly(Str& text);

// Today as a full date (ten characters with "-") in the configured date order.
Str DateTextLocal();

// MMDDYY (or MMDDCCYY) to a full date in the configured order with a four-digit year.
Str DateFromMMDDYY(const Str& date);

// A full date in the configured order to MMDDYY; six blanks for fewer than 8 characters.
Str DateToMMDDYY(const Str& date);

// A full date, or MMDDYY when at most 6 characters, to the key YYMMDD.
Str DateToKey(const Str& date);

// Today as MMDDYY and the time of day as HHMMSS, from one reading of the clock (two readings
// could fall either side of midnight).
void ClockStampTexts(Str& mmddyy, Str& hhmmss);

// From one reading of the clock: MMDDYY + HHMMSS, and DateToKey(date) + the same HHMMSS.
void ClockStampPair(Str& mdyhms, Str& keyhms, const Str& date);

// HH:MM:SS to HHMMSS; a variable of fewer than 8 characters is first set to the current time.
Str TimeToKey(Str& time);

// DateToMMDDYY, DateToKey and TimeToKey into a kept text, whose room serves from call to call.
void DateToMMDDYYInto(const Str& date, Str& out);
void DateToKeyInto(const Str& date, Str& out);
void TimeToKeyInto(Str& time, Str& out);

// MMDDYY of the date moved by count days (negative counts move back).
Str DateAddDays(const Str& date, const std::int32_t& count);

// Checks and normalises the expiration date of the current card: the element at
// ExpiryFieldIndex of the field values, or with mode -2 the variable itself. Mode 0 takes the
// field as YYMM, other modes as MMYY; after a check that passes, the element holds YYMM. "2222"
// (no expiration date) always passes. Returns 0, kExpiryInvalidMonth or kExpiryExpired.
std::int32_t ExpiryCheck(Str& field, const std::int32_t& mode, const std::int32_t& strict);

// An expiry text as a check in mode 0 leaves it when it passes: a 3-character text with a leading
// "0", a month part above 12 (MMYY) turned into YYMM, upper case; the rest from the fifth
// character kept.
Str ExpiryCheckedForm(const Str& text);

// Updates crc over the text (CRC-16 with polynomial 0x8005, MSB first, in the low 16 bits; the
// upper bits accumulate unmasked) and returns the new value.
std::int32_t StrCrc16Poly8005(const Str& text, std::int32_t& crc);

// Swaps the first two character pairs of an expiry value of four or more characters.
Str SwapExpiryPairs(const Str& value);

}  // namespace zov
