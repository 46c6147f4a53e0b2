#pragma once
// Writer of the host-slot settings file (FileDirectory + message 508): the other side of the
// set-file loader's header and host-slot records.
#include <cstdint>

namespace zov {

// Writes 16 record lines: two header records, slots 0-6, two empty records, slots 7-11. The
// file is written to a work file and renamed over the old one, so a failure leaves the old
// settings whole. The current record and request context are saved first and restored after.
// Result: 0 written, else the nonzero status of the failed open or rename (the old file stays).
std::int32_t SaveSlotSettings();

}  // namespace zov
