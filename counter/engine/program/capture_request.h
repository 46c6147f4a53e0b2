#pragma once
// The capture request file: one "CRQ" line per transaction that the batch walk reports to a host
// that takes its capture as an uploaded file (the file of message 501 beside the set file).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Appends the current record to the output file and one upper-cased "CRQ" line for it to the
// capture request file. The counter stands in as the reference when the record has none.
// ExtensionValue3 is used on the way and left empty; ExtensionValue3Length keeps the length of
// the additional data (9, or 39 with purchase-card data).
void WriteCrqLine(Str& outputFileName, Str& amount, std::int32_t& counter);

}  // namespace zov
