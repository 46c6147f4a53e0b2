#pragma once
// Answer file names of request files, the per-letter sequence counters and the scroll keys of the
// text views.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Operations of SequenceCounter.
inline constexpr std::int32_t kCounterCurrent = -1;   // the current counter, nothing stored
inline constexpr std::int32_t kCounterPeek = 0;       // the next counter, nothing stored
inline constexpr std::int32_t kCounterStoreLine = 1;  // store the caller's line as it stands
inline constexpr std::int32_t kCounterAdvance = 2;    // advance, store and return
inline constexpr std::int32_t kCounterSet = 3;  // the next advance hands out the caller's value

// The answer file that belongs to a request file: the request path with its last three
// characters replaced by an answer extension.
Str ResponseFileName(const Str& requestPath);

// The counter file of a card-type slot: DataFileBase, the slot's data-file letter ("C" where it
// has none), "." and message 519.
Str CounterFileName(std::int32_t slot);

// Reads, steps and stores the counter of the card-type slot in the counter file of the slot's
// data-file letter (DataFileBase, the letter, "." and message 519), and returns it zero-padded to
// the width of the slot's settlement processor. The line comes back as the file holds it (with
// operation 3 it carries the new value in); a slot of -1 picks the first slot with a data file
// and makes the operation 0. A counter file is replaced whole (work file, then rename). When it
// cannot be stored, the counter is still returned, RtErrorFlag is left at -1 (ErrTakeFlag), and
// the engine keeps the unsaved line so that the same counter is not handed out again.
Str SequenceCounter(Str& line, std::int32_t& slot, std::int32_t& operation);

// Extended key codes 115 and 116 move the text views one column left and right, 117 and 119 one
// row down and up: 1. Any other code: 0.
std::int32_t ScrollKey(std::int32_t keyCode);

}  // namespace zov
