#pragma once
// Small record and amount helpers of the batch scan that other areas call too.
#include "runtime/engine_globals.h"

namespace zov {

// Writes the current record (one quoted line, no continuation line) to the open file of that
// number with its amount field holding RecordWholeAmount + ".00" for this write only.
void WriteRecordWholeAmount(std::int32_t& fileNumber);

// Creates the file, or empties it.
void CreateEmptyFile(const Str& name);

// The whole-cents amount without its minus sign; a text that is not negative comes back as it is.
Str AmountAbs(const Str& amount);

}  // namespace zov
