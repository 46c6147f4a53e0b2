#pragma once
// The forms the transaction log gives its values, as bound statement values.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/database_connection.h"
#include "win32/clock.h"

namespace fwd {

// A message row's code: E, W or T for event types 1, 2 and 4 (A for any other), then the id's
// low 28 bits in at least three digits: 0xE0001392 of type 1 is "E5010".
std::string MessageCode(std::uint32_t id, int type);

// A record's YYMMDD date and HHMMSS time as a timestamp; years 90-99 are 1990-1999, the others
// 2000-2089. A date or time that is not all digits of its length gives NULL.
SqlValue RecordTimestamp(std::string_view date, std::string_view time);
SqlValue CurrentTimestamp(const win32::clock::LocalDateTime& now);

// Cents as the decimal column takes them; an empty text is 0, one holding anything but digits
// NULL.
SqlValue AmountValue(std::string_view cents);

}  // namespace fwd
