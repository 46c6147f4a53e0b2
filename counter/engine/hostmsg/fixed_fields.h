#pragma once
// Field builders of the request-field loop that assembles host records: the fixed 147-character
// record, and the extras some processors expect after the card, expiry and amount fields.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Puts the field named by `code` ("ACT", "EXP", "PH2", "AMT", "SEC", "ZIP", "PH3", "ADD") at its
// fixed position in `record` (147 characters). "ACT" rebuilds the record first (keeps its first
// two characters, writes the fixed parts from `headerText` and `keyNumber`, then clears
// `headerText`) and sets width 16, type 1; "AMT" sets width 8. Types 0 and 5 are numeric: the
// value in cents, zero-padded to the width. A blank value places nothing; an unknown code
// changes nothing. `fieldIndex` is not read. The record's length never changes after "ACT".
void PlaceFixedRecordField(std::int32_t& fieldIndex, std::int32_t& fieldType, std::int32_t& width,
                           Str& headerText, Str& keyNumber, Str& record, const Str& code,
                           Str& value);

// Extras after a field of a delimited message, by the field at `fieldIndex`:
//  - account field (RequestGroup 3 or 8) or expiry field of a swiped card: `display` := "*",
//    and `fieldText` gets the approval field's text (or the first 6 characters of `track`) and
//    FS in front;
//  - amount field: FS, the two address fields (or blank FS blank), FS, "ZOV06602", "DM"/"RE",
//    "MBERA#" and, with the keyed-indicator switch, the "11^1" block are appended;
//  - the address and approval fields: `skip` := -1 (already placed);
//  - anything else: nothing.
// `skip` is only ever set, never cleared: the caller presets it.
void AppendFieldExtras(std::int32_t& fieldIndex, std::int32_t& skip, Str& fieldText, Str& display,
                       const Str& track);

}  // namespace zov
