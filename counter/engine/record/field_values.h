#pragma once
// The field values of the current record, the format settings and the engine's small keyed
// stores. Every store is written by calling its accessor with a negative selector; the value
// stored is WorkString (for IntStore3x4 its whole-number value, for StrStore2x2x13 also
// StoreValueText). A selector outside a store's range reads "" (or 0) and stores nothing.
#include <cstdint>
#include <string_view>

#include "runtime/engine_globals.h"

namespace zov {

// The separator between the fields of a host message, a reply and a settlement record.
inline constexpr char kFieldSeparator = '\x1c';
inline const Str kFieldSeparatorText(1, kFieldSeparator);

// Field index of the current record as it stands, or an empty text for an index outside the
// record: read in place, without a copy.
// Made before any request: a function's own static would be checked at every call.
inline const Str kNoFieldValue;
inline const Str& FieldAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(g.FieldValueArray.size()))
        return kNoFieldValue;
    return g.FieldValueArray[static_cast<std::size_t>(index)];
}
inline const Str& FieldAt(std::int32_t index) { return FieldAt(G(), index); }

// Index in FieldValueArray of the first of the three-letter codes (written one after another)
// found in FieldCodeList, whose entry k starts at character 4k + 1; -1 when none is.
std::int32_t CodeListIndex(std::string_view codes);

// The field named by the codes, without leading blanks, tabs and line feeds; the default when
// that is empty or no code is in the list. A "~xxxx~" group (a merchant selector) is taken out.
Str FieldByCode(std::string_view codes, const Str& defaultValue);

// The same for the field at index (a CodeListIndex result, -1 for none): a caller that reads
// the same codes of many records looks them up once for each form.
Str FieldAtIndex(std::int32_t index, const Str& defaultValue);

// The character code of the first character of field index; 0 when the field is empty.
std::int32_t TxnFieldFirstChar(std::int32_t index);

// Selector 1 to 35 reads format setting n; -n stores WorkString into it and gives "".
Str FormatSetting(std::int32_t n);

// Stores text as format setting n (through WorkString, which keeps its value).
void StoreFormatSetting(std::int32_t n, const Str& text);

// Table 1 to 5 reads element index of that table; -1 to -5 stores WorkString there.
Str StrStore5x12(std::int32_t table, std::int32_t index);
// The element StrStore5x12(table, index) reads, for table 1 to 5; null where that reads "".
const Str* StrStore5x12Element(std::int32_t table, std::int32_t index);

// Group 0 to 2, column 0 to 1: index i >= 0 reads element i, index -(k + 1) stores WorkString
// into element k. Two stores of the same shape.
Str StrStore3x2A(std::int32_t index, std::int32_t group, std::int32_t column);
Str StrStore3x2B(std::int32_t index, std::int32_t group, std::int32_t column);

// Plane m >= 0 reads the cell (m, row, column); plane -(m + 1) stores the whole-number value of
// WorkString there and gives 0.
std::int32_t IntStore3x4(std::int32_t plane, std::int32_t row, std::int32_t column);

// A value above 0 reads the cell; a value v <= 0 stores -v and gives 0. Rows 0 to 99.
std::int32_t IntTable100x2(std::int32_t value, std::int32_t row, std::int32_t column);

// Two pairs (0 and 1) of parallel lists of 13 rows, a key list and a value list each. Mode 0
// empties every row of all four lists and leaves the cursor at 13; mode -1 appends WorkString to
// the key list and StoreValueText to the value list at row cursor; mode 1 reads the key list and
// any other mode the value list at row cursor.
Str StrStore2x2x13(std::int32_t mode, std::int32_t& cursor, std::int32_t pair);

// The value that belongs to the two-character code in WorkString in the lists of the pair: the
// row asked for, else row 4, else the common row 12 (always row 12 for rows 5 and 6); the item at
// the code's place in the value list; "XX" when the code is in none of them.
Str CodeValueLookup(std::int32_t row, std::int32_t pair);

}  // namespace zov
