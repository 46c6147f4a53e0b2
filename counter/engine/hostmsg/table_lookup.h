#pragma once
// Fields whose value comes from a downloaded table. The tables named in message 505 (three-letter
// codes four characters apart, each followed by a mark: a blank stores the value found, another
// mark only looks it up) live in table files of record lines, key in the code field and value in
// field 0, found by FindTableFile ("TABLE." + code, else "DATAB." + code). The first seven
// entries of each table are kept in TableLookupCache as "~" code key "|" value, the whole ended
// by "~"; other keys are read from the file.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kTableCodeListMessage = 505;
inline constexpr std::int32_t kBuildTableCache = -99;  // the row that builds the cache
inline constexpr std::int32_t kCachedEntriesPerTable = 7;

// Row kBuildTableCache rebuilds the cache: TableCodeList becomes message 505 with the codes of
// missing or empty tables blanked; endPosition is the number of entries of the last table minus
// one (-1 when it has none).
//
// Any other row looks up the field CurrentField, whose table code is FieldCodes[CurrentField][0]:
// codePosition is the code's position in TableCodeList (0: the field has no table). A non-empty
// key is looked for in the cache, then in the table file; notFound becomes 1 when it is in
// neither (else 0). An empty key takes the table's first cached entry and returns its key. When
// a value is found and the code's mark is a blank, it is stored into field CurrentField + 1 and
// valuePosition is -1; otherwise valuePosition is 0. After a cache hit endPosition is the
// position of the "~" that ends the value. The current record is kept (snapshot "LU").
void TableLookupField(std::int32_t& row, std::int32_t& codePosition, Str& key,
                      std::int32_t& endPosition, std::int32_t& valuePosition,
                      std::int32_t& notFound);

}  // namespace zov
