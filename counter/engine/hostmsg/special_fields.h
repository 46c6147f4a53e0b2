#pragma once
// Processor "Q"'s special fields: one entry point whose mode selects a small piece of processor-
// or fleet-card work: the card-type code of a message (mode 0), the fleet or purchase-card data
// block after the amount (mode 1), the decline test of a reply (mode 2), its result text (mode
// 3), a locally composed reply in the common layout (mode 4), the settlement header texts (mode
// 5), the account number as the entry field keeps it (mode 6), the account number with its
// issuer prefix and check-digit range (mode 7), the fleet prompt letters (mode 10), and the
// dated report requests (modes 8 and 9), which alone keep a state from call to call. Every other
// mode leaves its arguments as they are.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// mode selects the work; num1..num4 and text1..text4 are read and written as the mode says and
// are otherwise left as they are.
//   0: text1 the message (in/out): on a kind-D menu two record elements are appended, else the
//      two characters from position 2 become the card type's code (the length never changes).
//   1: num1 the caller's field index (in/out), num3 the address-element flag, text1 the block
//      (in/out), text4 the amount. Only at the amount field: text1 becomes the whole block and
//      num1 FormFieldTotal, which ends the caller's loop over the fields.
//   2: text1 the reply (in); num1 := -1 when it is refused, else kept; num2 := the code of its
//      first character (0 when empty).
//   3: num1 the reply's class, num3 the reply's counted length, text1 the reply, text4 the
//      request code (in); text2 := the result text, text3 := "", num2 := 63 (the position of the
//      address-verification letter).
//   4: num1 the approved flag, text2 the reference and text3 the approval word (in); text1 the
//      composed reply (in/out).
//   5: num1 the settlement-in-progress flag, text2 the pass's identification (in); num2 := the
//      pass flag, text3 and text4 := the header texts.
//   6: text1 the account number read from a fleet card (in/out), text2 its track text (in);
//      without track text nothing changes.
//   7: text1 the account number (in/out), num1 its length (in/out); num2 and num3 receive the
//      first and last position of the check-digit range when the number's issuer sets one.
//   8: text3 the identification (in); num1 := the cut-off minute (0: none), num2 :=
//      FormFieldTotal when the stored merchant list is used, text4 := the first request.
//   9: num1 the cut-off minute, num2 the reply flag, num3 the status text's length (in/out),
//      text1 the status text (in/out), text3 the identification; num4 := the result code, text4
//      := the next request.
//  10: text1, text2, text3 receive the prompt-letter groups of the fleet card CardTypeCode whose
//      number is the account field; text4 is the track text (in).
void HostSpecialFields(std::int32_t& mode, std::int32_t& num1, std::int32_t& num2,
                       std::int32_t& num3, std::int32_t& num4, Str& text1, Str& text2, Str& text3,
                       Str& text4);

// Appends, for each letter L, FS and form field "cm" + L in whole cents (empty for a zero
// amount).
void AppendAmountFields(Str& text, const Str& letters);

// Price, unit code and quantity (amount x 1000 / price) of fuel product "cmh" from the first item
// of the set's "GAS" file; all three empty for a zero amount, product 0 or no file.
void FuelPriceLookup(const Str& amount, Str& price, Str& quantity, Str& unit);

// Scrambles a fleet value in place with the current slot's key; the text keeps its length. The
// four phase constant sets are message texts (see kMsgFleetScramblePhase).
void ScrambleFleetText(Str& text);

// Messages 794 to 797 hold the constant sets of phases 1, 2, 3 and 0: four whole numbers (the
// exclusive-or value, the or value, the multiplier and the mask), each cut to 7 bits.
inline constexpr std::int32_t kMsgFleetScramblePhase = 794;

// The next entry of the stored merchant list (SetBaseName + message 522): its key ("0" + element
// 0), name (element 1) and request (identification element 2, the date given). The list is opened
// on the first call (fileNumber 0) and closed at its end (fileNumber 0 again, nothing changed);
// the current record is the same afterwards.
void NextStoredMerchant(std::int32_t& fileNumber, Str& key, Str& name, const Str& date,
                        Str& request);

}  // namespace zov
