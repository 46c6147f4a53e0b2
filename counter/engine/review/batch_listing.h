#pragma once
// The batch review's walk over one transaction data file: it counts and totals the records the
// "Y" section of the request code takes, by code slot, and gives the batch's net counts and
// amounts. The request code is WorkString (the record code of the request) and the request's
// fields are FieldValueArray; both, FieldCodeList and CardTypeSlot are as they were afterwards.
//
// The walk only totals: it prints no listing, writes no settlement output, does not walk the
// monthly history and gives no batch totals text (text1 comes back empty). Report requests count
// only records inside their date and time range; "V" and "R" records are taken back in their
// counter-entry slot.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgDamagedRecord = 36;

// text1 in: "~" only empties the review tables and returns; another non-empty text names the
// data file to walk; empty takes the file of the request code: "ED" the file named by field 1,
// otherwise DataFileBase + the card type's processor letter + PointZeros (the card type
// is CardTypeSlot during a settlement run, else the first one with a processor). A first line
// that is a single quoted item is the file's day stamp and no record. text1 out: empty, or the
// character of code 27 when the walk was abandoned (a damaged record).
// Results: number2 and number4 the processor's two net counts, text3 the net amount of all codes
// in cents, number5 the net item count (all codes less the counter-entries), text6 the amount of
// the processor's selected codes, number7 the records counted in a settling section.
void BatchListing(Str& text1, std::int32_t& number2, Str& text3, std::int32_t& number4,
                  std::int32_t& number5, Str& text6, std::int32_t& number7);

// The reset form ("~"), and a walk whose results are not wanted.
void BatchListing(Str& text1);

}  // namespace zov
