#pragma once
// Lookup of a 16-character key in the sorted key-list file (the file named by message 524) without
// reading the whole file: an index of 16 sampled records, then single-record seeks.
//
// The file holds records of 21 bytes: 16 key characters, two further characters, a flag character
// ("1" starts a range of matching keys) and CR LF, in ascending order.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kKeyListBuildIndex = -1;

// Mode -1 samples the file into the index (a missing file switches lookups off; the mode is not
// changed). Any other mode looks the key up while the index exists: on a match the mode becomes
// 0, otherwise it keeps its value.
void KeyListLookup(std::int32_t& mode, const Str& key);

}  // namespace zov
