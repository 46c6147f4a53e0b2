#pragma once
#include <cstdint>

namespace zov {

// Reads the next record line of a numbered file into the current record; file 0 reads
// WorkString.
void ReadRecord(std::int32_t& fileNumber, std::int32_t& mode);

}  // namespace zov
