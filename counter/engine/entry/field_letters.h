#pragma once
// The entry-mode letters of a field of the entry form, which the field checks and the
// transaction's completion hand on to the entry of the next field.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The entry-mode letters of field index into letters ("X", "XY", "H" or "D"; the fleet groups
// of processor "Q" from the card field on); prompt and extra are emptied first. text is the
// card's track text.
void FieldEntryLetters(const std::int32_t& index, Str& prompt, Str& letters, Str& extra, Str& text);

}  // namespace zov
