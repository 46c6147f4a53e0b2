#pragma once
// Turning a configured file name into the path that is opened, and three small readers of the
// configuration: amount fields in display form, hot-key definitions and record-field numbers.
#include <cstdint>

#include "runtime/engine_globals.h"
#include "runtime/runtime_hooks.h"  // the directory kinds of ExpandMessageText

namespace zov {

// Rewrites name in place: a leading number of magnitude 301 to 999 becomes the text of that
// message (after SetBaseName when positive, SetBasePath when negative); a name without ":" gets
// the directory of its kind in front (ProgramDirectory for 0, StationRequestDirectory for -2,
// DataDirectory otherwise) unless it starts with PathSeparator; a directory name (directoryFlag
// nonzero) ends with PathSeparator. Looks at no file and never fails.
void ExpandMessageText(Str& name, std::int32_t directoryFlag, std::int32_t kind);

// Puts the amount fields among record fields 0 to 17 (AmountFieldIndex, SecondAmountFieldIndex,
// ThirdAmountFieldIndex) into display form; a zero amount becomes empty unless the transaction
// code is "CT" or switch G is given.
void AmountFieldsDisplay();

// A one-character key definition is its position in message 315 (positions below 14 raised by
// 118) with shift 8; a longer or empty one holds the key in its first three characters and the
// shift in its last two.
void HotKeyParse(const Str& text, std::int32_t& keyCode, std::int32_t& shiftCode);

// The whole-number value of record field n (0 for a field outside 0 to 26).
std::int32_t FieldValInt(std::int32_t n);

}  // namespace zov
