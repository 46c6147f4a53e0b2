#pragma once
// The engine's numbering series. Each series is a small file next to the merchant's data files,
// DataFileBase + the series letter + ".SEQ", of two quoted lines: the last number handed out (six
// digits, or the series start after a reset) and a companion text that the caller keeps with it.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Values of the write flag: peek, reset the series, store the stepped number (any other nonzero).
inline constexpr std::int32_t kSequencePeek = 0, kSequenceReset = 1, kSequenceStore = 2;

// number: on entry the series letter; on return the next number as six digits with leading zeros
// (a negative value keeps its "-" in the first place), or after a reset the series start: "0", or
// "100000" for the down-counting series "D" of debit processor "r". The step is -1 for an entry
// of kind D with debit processor "r", else 1; a stored "999999" wraps to "000001" except in the
// down-counting series. A peek adds QueuedRecordCount (the number the next queued record gets)
// and writes nothing. companion: read from the file when empty on entry; a store or reset writes
// it as the second line. A missing file starts the series again. Returns 0, or -1 when a store or
// reset could not be written: number is then empty, because a number that was not stored would
// be handed out twice. The file is replaced whole (work file, then rename).
std::int32_t NextSequenceNumber(Str& number, Str& companion, std::int32_t& writeFlag);

// The series of letter stepped as up to count rounds of a peek and a store would step it: a peek
// that gives stopAt ends the rounds, and the store after a peek that gives target writes
// companion (the others keep the stored one). The file is written once, with what the last store
// would leave. Returns the stores made, or -1 when one could not be written.
std::int32_t StepSequenceNumber(const Str& letter, const Str& target, const Str& stopAt,
                                const Str& companion, std::int32_t count);

}  // namespace zov
