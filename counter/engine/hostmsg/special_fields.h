#pragma once
// Processor "Q"'s special fields: one entry point whose mode selects a small piece of processor-
// or fleet-card work: the decline test of a reply (mode 2), its result text (mode 3), a locally
// composed reply in the common layout (mode 4), the account number as the entry field keeps it
// (mode 6), the account number with its issuer prefix and check-digit range (mode 7) and the
// fleet prompt letters (mode 10). Every other mode leaves its arguments as they are.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// mode selects the work; num1..num4 and text1..text4 are read and written as the mode says and
// are otherwise left as they are.
//   2: text1 the reply (in); num1 := -1 when it is refused, else kept; num2 := the code of its
//      first character (0 when empty).
//   3: num1 the reply's class, num3 the reply's counted length, text1 the reply, text4 the
//      request code (in); text2 := the result text, text3 := "", num2 := 63 (the position of the
//      address-verification letter).
//   4: num1 the approved flag, text2 the reference and text3 the approval word (in); text1 the
//      composed reply (in/out).
//   6: text1 the account number read from a fleet card (in/out), text2 its track text (in);
//      without track text nothing changes.
//   7: text1 the account number (in/out), num1 its length (in/out); num2 and num3 receive the
//      first and last position of the check-digit range when the number's issuer sets one.
//  10: text1, text2, text3 receive the prompt-letter groups of the fleet card CardTypeCode whose
//      number is the account field; text4 is the track text (in).
void HostSpecialFields(std::int32_t& mode, std::int32_t& num1, std::int32_t& num2,
                       std::int32_t& num3, std::int32_t& num4, Str& text1, Str& text2, Str& text3,
                       Str& text4);

}  // namespace zov
