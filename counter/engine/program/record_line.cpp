#include "program/record_line.h"

namespace zov {

// Record lines are not read in this build yet; the current record is left as it is.
void ReadRecord(std::int32_t&, std::int32_t&) {}

}  // namespace zov
