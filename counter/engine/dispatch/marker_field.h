#pragma once
// Which of two marks of a field check receives "H".
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Mark B gets "H" (and A is emptied) when the amount is zero, the field checked is the amount
// field (AmountFieldIndex) and the processor of the current card-type slot is "Q"; otherwise
// mark A gets "H" and B is emptied.
void ChooseMarkerField(const std::int32_t& fieldIndex, const Str& amount, Str& markA, Str& markB);

}  // namespace zov
