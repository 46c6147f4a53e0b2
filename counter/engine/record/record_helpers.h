#pragma once
// Small record and amount helpers that many areas call: the batch scan, the entry and the host
// messages.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Writes the current record (one quoted line, no continuation line) to the open file of that
// number with its amount field holding RecordWholeAmount + ".00" for this write only.
void WriteRecordWholeAmount(std::int32_t& fileNumber);

// Creates the file, or empties it.
void CreateEmptyFile(const Str& name);

// The whole-cents amount without its minus sign; a text that is not negative comes back as it is.
Str AmountAbs(const Str& amount);

// Whether index names one of the 21 fields of an entry form.
inline bool ValidField(std::int32_t index) { return index >= 0 && index < 21; }

// Stores value as record field index and, while the entry screen is shown, echoes it to the
// field's place on the screen (the value padded with the fill character and cut to the field's
// width; an expiry field shown YYMM when mode is 0 and DateOrder is negative).
void SetRecordField(const std::int32_t& mode, const std::int32_t& index, const Str& value);

// Stamps the current transaction: date TodayText, time now (HH:MM:SS).
void SetTxnDateTime();

// Track data typed into the expiry field: the part after its fourth character is split by
// ParseCardTrack and the field keeps its first four characters and what the parser left.
void SplitExpiryTrack(Str& track, Str& account, Str& expiry);

}  // namespace zov
