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

}  // namespace zov
