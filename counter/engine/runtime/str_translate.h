#pragma once
// The character translation of the string runtime, through the two tables of a file of the
// installation.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The text mapped through the translation table of the direction (file -503, read once);
// characters whose table byte is 0 are removed, all of them when the file is missing.
Str StrTranslateChars(const Str& text, const std::int32_t& direction);

}  // namespace zov
