#pragma once
// The checks of a field's value when its entry ends: minimum length, expiration date, calendar
// dates, the settings requests "U4" and "U5", and amounts against the base amount and the
// configured maximum. A failed check leaves its message number in EntryMessage.
#include <cstdint>

#include "entry/field_entry.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgOutOfRange = 1, kMsgAmountTooLarge = 22,
                              kMsgAmountRefused = 166, kMsgTooShort = 169, kMsgBadDate = 170;

// -1 when the month-first date "MM-DD-YYYY" names a real day of the years 1801 to 2099.
std::int32_t CalendarDateValid(const Str& monthFirst);

// The date in the configured order (DateOrder 1 day first, 2 year first) as "MM-DD-YYYY".
Str DateMonthFirst(const Str& value, std::int32_t order);

// Checks CurrentField after its entry; key is the key that ended it. May rewrite the field,
// fill following fields, move CurrentField and set state.action (1 after a merchant selection).
void FieldChecks(FieldEntryState& state, const Str& key);

}  // namespace zov
