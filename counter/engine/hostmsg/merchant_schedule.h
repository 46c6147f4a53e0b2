#pragma once
// The merchant schedule: one plain line per merchant set file, in ascending order of the set-file
// name compared in upper case. A line is the merchant's working hour (SettleHour, -1 for none)
// and OptionsField2Mode, two characters each, the clock hour and the day of the month at which
// the line was written, then the set-file name. The schedule is the file named by -546; it is
// rewritten through the work file -520, which replaces it only once it is complete.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgScheduleFile = 546, kMsgScheduleWorkFile = 520;

// Modes of MerchantScheduleFile.
inline constexpr std::int32_t kScheduleEmpty = 0, kScheduleUpdate = 1, kScheduleDelete = 2,
                              kScheduleNextAfter = 3, kScheduleNext = 4;

// Mode 0 empties the schedule. Mode 1 adds name's line with the current values, or gives an
// existing line of that name the new first four characters (its hour and day stay). Mode 2
// deletes name's line and then works as mode 4. Modes 3 and 4 give the first line whose name
// sorts after name: mode := characters 1-2, number3 := 3-4, number4 := 5-6 (the hour written),
// number5 := 7-8 (the day written), name := the set-file name; none: name "" and mode 0.
// Lines of 9 characters or fewer are no entries and are dropped by a rewrite. When the work file
// cannot be written in full the schedule stays as it was.
void MerchantScheduleFile(std::int32_t& mode, Str& name, std::int32_t& number3,
                          std::int32_t& number4, std::int32_t& number5);

// Works the next due merchant, at most one walk per clock hour. flag in: nonzero when the caller
// is inside a rotation step (no set file is loaded then); out: -1 when a due merchant was found,
// 0 otherwise. A merchant is due from the hour after its working hour on the day its line was
// written (the next day when that hour came before the line was written); a working hour of -1
// is never due. The due merchant's set file is loaded, the one in force kept in HomeSetFileText
// and loaded again once no merchant is due; a merchant whose set file cannot be loaded leaves
// the schedule.
void MerchantRotation(std::int32_t& flag);

}  // namespace zov
