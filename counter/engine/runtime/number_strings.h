#pragma once
// Arithmetic on number texts (whole cents written in decimal, read with StrValInt), the running
// totals line and the report amount line. Results carry no leading blank.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// 1 when the amount's cents value (AmountToCents, then StrValInt) is above 0, -1 below, else 0.
std::int32_t StrSignOfAmount(const Str& amount);

// The text of StrValInt(a) - StrValInt(b).
Str StrDiffInt(const Str& a, const Str& b);

// The text of StrValInt(a) x AmountPercent / 100, truncated toward zero.
Str StrPercentInt(const Str& a);

// Replaces the character at the 1-based position with the character of code; code 0 removes it
// instead. A position outside the string changes nothing.
void StrSetCharAt(Str& s, std::int32_t position, std::int32_t code);

// Operations of TotalsLineUpdate.
inline constexpr std::int32_t kTotalsRead = 0, kTotalsAdd = 1, kTotalsSubtract = 2;

// The totals line holds one 15-character entry per code character, in the order the codes first
// received an amount: "~", the code, "~", then the total left-aligned in 12 blanks. Read (0) puts
// the entry's total in amount (empty when there is no entry, or it was never changed); add (1)
// and subtract (any other) change the entry by the cents text amount, creating it at the end of
// the line when it is missing. A zero amount makes add and subtract do nothing.
void TotalsLineUpdate(std::int32_t operation, Str& line, std::int32_t code, Str& amount);

// The report line of message n for the amount: the message's length kept, its content replaced
// by the display amount right-justified (a "#" after the first character keeps the message text
// before it in front of the amount; with a two-character separator pair and no "." in the
// message, the decimals are dropped).
Str ReportAmountLine(const Str& amount, std::int32_t messageNumber);

// The same into result, whose room is kept (a listing makes one for every line).
void ReportAmountLineInto(Str& result, const Str& amount, std::int32_t messageNumber);

// The hexadecimal digits of text as octal digits: the first digit as one pair (two zero bits in
// front of it), then one pair per six further bits; bits left over at the end are dropped.
// Characters that are not hexadecimal digits count as 0.
Str HexToOctalText(const Str& text);

}  // namespace zov
