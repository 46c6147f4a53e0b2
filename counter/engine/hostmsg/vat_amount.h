#pragma once
// The tax line of a request: the amount, its tax and the total they make, as cents texts.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Labels of the line: the tax added to the amount, or contained in it (OptionsField11Value).
inline constexpr std::int32_t kMsgVatAdded = 612, kMsgVatIncluded = 613;

// The amount field is AmountFieldIndex, or SecondAmountFieldIndex when that is -1. amount
// becomes its cents, vat the cents of field vatFieldIndex, total the amount. With
// OptionsField11Value the tax is part of the amount: vat gets a leading "-". Otherwise, once the
// entry has passed the amount field (it lies before CurrentField), total is amount plus vat. A
// field index outside the form reads as an empty field. The labelled line goes to the screen beside
// the tax field.
void VatTotalLine(std::int32_t& vatFieldIndex, Str& amount, Str& vat, Str& total);

// The tax of the request into field `field` (display form), row passed on to the field store.
// The rate is the first field of code "VA2" or "VT2" (17.50 for 17.5 %), the amount the field
// VatTotalLine reads. With OptionsField11Value (amounts include the tax) it is the part of the
// amount A that is tax, A x R / (10000 + R), else the tax to add, A x R / 10000; in whole cents,
// halves rounded up. A card without tax (CardVatFlag 0), or a setup "v" card with a host slot
// other than 0, gets 0. Nothing happens without a receiving field, rate field or amount field.
void ComputeVatAmount(std::int32_t& row, std::int32_t& field);

}  // namespace zov
