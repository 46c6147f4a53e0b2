#pragma once
// Marks kept for amount fields, and the step that splits an amount entry.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Run when the field after an accepted amount has the code "AMF". A zero amount (cents of the
// text) accepted at AmountFieldIndex while ProcessorLetter is "Q" gives an empty first mark and
// a second mark "H"; any other amount gives the first mark "H" and an empty second one.
void ZeroAmountMarks(std::int32_t& fieldIndex, Str& amount, Str& firstMark, Str& secondMark);

// The amount step of the field checks for a field below the restart limit. It changes nothing
// in this library: no routine of the engine relies on anything it would do.
void AmountSplitStep(std::int32_t& dayFlag, std::int32_t& restartLimit);

}  // namespace zov
