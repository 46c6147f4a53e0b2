#pragma once
// Small routines of the transaction entry and of the engine's context handling, shared by the
// request dispatcher, the field entry, the menu runner and the settlement. They work on the
// current record (FieldValueArray), CurrentField and the per-field tables of the entry form in
// force (FieldEditable, FieldCodes[i][1] as the field's letter list, FieldTypes,
// FieldMaxLengths, FieldRows).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Limit messages of AmountVarianceCheck (10 more for card-type slot 1).
inline constexpr std::int32_t kMsgVarianceLodging = 781, kMsgVarianceAuto = 782,
                              kMsgVarianceOther = 783;
inline constexpr std::int32_t kMsgPasswordPrompt = 138;

// Moves CurrentField to the next (direction other than -1) or previous (-1) field that applies.
// A field applies when it is entered by the clerk and takeAll is set, or a letter of
// text1 + text2 + text3 is in its letter list (or, with CardRangeFlag set, the last letter of
// text1 in lower case, or the form has no account field). Forward stops at FieldCount; backward
// stops at EntryStartField or FirstEntryField and passes over empty fields unless keepEmpty is
// set, and over the expiry field unless keepExpiry is set. direction 1 clears clearedFlag.
void NextApplicableField(const std::int32_t& direction, const std::int32_t& takeAll,
                         const Str& text1, const Str& text2, const Str& text3,
                         std::int32_t& clearedFlag, const std::int32_t& keepExpiry,
                         const std::int32_t& keepEmpty);

// The entry form's ordinary back step: CurrentField - 1 (not below FirstEntryField), then,
// except in run mode "T", back to the previous field that applies, and the field shown again.
// The pass-on texts are the letter texts of NextApplicableField; status is set to 0.
void PreviousField(Str& text1, Str& text2, Str& text3, std::int32_t& clearedFlag,
                   std::int32_t& status, const std::int32_t& displayMode, std::int32_t& keepEmpty,
                   const std::int32_t& keyValue);

// The back step of the card entry. Nothing happens at or below EntryStartField. On the field
// just after the expiry field with typed input, the form steps back to the account field and
// empties every field on the way (typed text kept when keepText is set); otherwise
// PreviousField runs. number is set to 0, text emptied, the device prompt brought up to date.
void FieldBackStep(Str& typed, Str& text1, const std::int32_t& keepText, std::int32_t& status,
                   const std::int32_t& displayMode, std::int32_t& deviceState, Str& text2,
                   Str& text3, std::int32_t& clearedFlag, std::int32_t& number, Str& text,
                   std::int32_t& keepEmpty, const std::int32_t& value);

// Restarts a tick timer and marks the card as swiped (fast entry).
void RestartEntryTimer(Str& timer);

// -1, 0 or 1: the whole-number percentage |a - b| / (b / 100) compared with the limit of the
// merchant's industry (0 for card-type slots above 1). a and b are whole cents.
void AmountVarianceCheck(std::int32_t& result, const Str& a, const Str& b);

// Asks for a password (message 138) and compares the entry, upper-cased, with message n
// followed by a carriage return: -1 on a match, else 0. Without keys it gives 0 at once.
void AskPassword(const std::int32_t& messageNumber, std::int32_t& result);
}  // namespace zov
