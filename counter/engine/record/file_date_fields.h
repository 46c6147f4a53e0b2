#pragma once
// Small file, date and field routines that many parts of the engine share.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Kinds of table file FindTableFile reports.
inline constexpr std::int32_t kTableFile = 1, kDownloadedTableFile = 0, kNoTableFile = -1;

// Deletes the file when it exists, with up to three attempts (a short wait for a key between
// them); gives up silently. Names that are empty or end in a path separator are left alone.
// While TraceLevel is not 0 every attempt shows message 665, the name and the error number.
void DeleteFileRetry(const Str& name);

// A file that comes to hold card numbers by a rename (the kept copy of a data file) is made
// readable and writable by its owner only, as the file runtime creates every file it writes.
// Devices are left as they are.
void RestrictFileToOwner(const Str& name);

// name: on entry a three-letter table code; on return the path of its table file,
// DataDirectory + the first three characters of FileDirectoryBase() + "TABLE." + code (kind 1) when
// that exists, else the same with "DATAB." (kind 0 when it exists, -1 when neither does).
void FindTableFile(Str& name, std::int32_t& kind);

// The day of the year (1 March is day 60, 61 in a leap year) and a running day count of a date
// in the configured date order. Two-digit years 80 to 99 are 1980 to 1999 and count 1 to 20;
// 01-01-99 is day number 7305. Years below 80 are 2000 to 2079 and carry the count on without a
// gap or an overlap, so a later date always has a larger day number and dates from 2000 on are
// exactly their distance in days apart.
void DateToDayNumber(const Str& date, std::int32_t& dayOfYear, std::int32_t& dayNumber);
// The same from the date's MMDDYY form (DateToMMDDYY), for a caller that has that already.
void MMDDYYToDayNumber(const Str& mmddyy, std::int32_t& dayOfYear, std::int32_t& dayNumber);

// Steps position (1-based in DataFileLetters) to the next card-type slot that has a processor:
// positions 1 to 4, then 8 to 12, ending at 5; slot = position - 1. flag becomes -1.
void NextCardTypeSlot(std::int32_t& flag, std::int32_t& slot, std::int32_t& position);

// Stores value into the record field whose code (CodeListIndex) is fieldCode: CurrentField
// becomes its index (0 when the code is not in the list, and nothing is stored), highestIndex the
// larger of itself and the index, stored -1 (else 0). When stored was nonzero on entry, a blank,
// the code, ":" (ColonText) and the value are put in front of the prompt text (CardholderName).
void StoreFieldByCode(const Str& value, std::int32_t& stored, std::int32_t& highestIndex,
                      const Str& fieldCode);

}  // namespace zov
