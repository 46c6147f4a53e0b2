#pragma once
// One step of the walk of a host's capture list (one line per transaction the host holds)
// against the engine's own transaction file: the own records that do not match the next host
// line go to an output file, and the record that results for the line (the matching own record,
// or one built from the line) is stored in its data file with a new sequence number and the
// host's approval and amount.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Arguments in order: the output file for unmatched own records; the host list file; caller
// flag 3; the heading flag (0: the heading is shown and the flag becomes -1); the approval result
// (in: the last, out: this step's); the form flag (nonzero: form "C", else "CTR"); the reply flag
// (nonzero: a "CTR" reply is not interpreted); the number of the open own transaction file;
// caller flags 9 and 10; the heading count; the end flag (0 while the walk goes on, -1 once both
// the list and the own file have ended). The current record holds the pending own record between
// steps (an empty WorkString: none). A record that cannot be stored leaves the approval result 0.
void CaptureListStep(Str& outputFileName, Str& listFileName, std::int32_t& flag3,
                     std::int32_t& headingFlag, std::int32_t& approval, std::int32_t& formFlag,
                     std::int32_t& replyFlag, std::int32_t& ownFileNumber, std::int32_t& flag9,
                     std::int32_t& flag10, std::int32_t& count, std::int32_t& endFlag);

// Takes a "CTR" line apart: from character prefix + 27, leading blanks and zeros dropped, the
// account number before "/" and the amount of six whole digits and two decimals after it.
// Returns false when the text holds no "/".
bool CaptureCtrFields(const Str& line, std::int32_t prefix, Str& account, Str& amount);

}  // namespace zov
