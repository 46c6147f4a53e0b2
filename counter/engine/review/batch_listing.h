#pragma once
// The batch review listing. It walks the transaction data file of each card type with a
// processor (or what the request names: the monthly history files, the settlement totals file,
// the group file) letter section by letter section; it lists the records under page headers on
// the screen, the printer or a report file, totals them by code slot and card-type row, and in a
// batch close splits the batch into the pending, settled and kept files within the processor's
// batch limit. The request code is WorkString and the request's fields FieldValueArray; both,
// FieldCodeList, CardTypeSlot and CurrentProcessorCode are as they were afterwards.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// text1 in: "~" only empties the listing's tables and returns, opening no file; another
// non-empty text names a data file that is walked as the "Y" totals of the card type in
// CardTypeSlot, with no output; empty runs the request. text1 out: the processor's batch totals
// text, or the character of code 27 when the listing was abandoned (Esc, a printer that fails, a
// damaged record: HostReply then holds message 36 and the place).
// number2, number4: the processor's two net counts; text3: the all-codes amount in cents;
// number5: the net item count (all codes less the counter-entries); text6: the amount of the
// processor's selected codes; number7: the records counted in a settling section.
void BatchListing(Str& text1, std::int32_t& number2, Str& text3, std::int32_t& number4,
                  std::int32_t& number5, Str& text6, std::int32_t& number7);

// The reset form ("~"), and a listing whose results are not wanted.
void BatchListing(Str& text1);

}  // namespace zov
