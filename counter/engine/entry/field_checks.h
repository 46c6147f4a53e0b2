#pragma once
// The checks of a field's value when its entry ends: minimum length, expiration date, calendar
// dates with the stay dates and the nightly rate, the settings requests "U4" and "U5", the
// merchant selection, and amounts against the base amount, the variance of a mail-order amount,
// the purchase card's saved total and the configured maximum. A failed check leaves its message
// number in EntryMessage.
#include <cstdint>

#include "entry/field_entry_state.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgOutOfRange = 1, kMsgAmountTooLarge = 22, kMsgAmountRefused = 166,
                              kMsgTooShort = 169, kMsgBadDate = 170, kMsgCompanionAboveTotal = 730,
                              kMsgVarianceExceeded = 735;

// -1 when the month-first date "MM-DD-YYYY" names a real day of the years 1801 to 2099.
std::int32_t CalendarDateValid(const Str& monthFirst);

// The date in the configured order (DateOrder 1 day first, 2 year first) as "MM-DD-YYYY".
Str DateMonthFirst(const Str& value, std::int32_t order);

// Checks CurrentField after its entry; key is the key that ended it. May rewrite the field,
// fill following fields, move CurrentField and set state.action (1 after a merchant selection
// that loaded a set file, with state.restartField the field after it). An accepted amount moves
// CurrentField on by one (not onto the third amount field, nor for processor "T"); a companion
// amount above the purchase card's saved total restores the saved values (FieldBackupCopy) from
// the restart limit (RestartLimit, the entry step's copy) down to the base amount field and
// puts CurrentField there.
void FieldChecks(FieldEntryState& state, const Str& key);

}  // namespace zov
