#pragma once
// Host transaction codes and message headers: the one byte that tells a processor host what kind
// of transaction follows, and the header that goes in front of the body. The code rules are
// tables keyed by the processor letter (case-sensitive): one table for a batch being settled or
// sent (by BatchProcessorCode), one for every other message (by CurrentProcessorCode).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The parts of one host message while it is put together.
struct HostMessageParts {
    Str message;              // the prepared message; its first character is a place holder
    std::int32_t length = 0;  // characters of message that count
    Str header, body, codeText;
    std::int32_t code = -1;  // host transaction code, -1 for none
    std::int32_t modeByte = 0;
    Str timeStamp;             // YYMMDDHHMMSS
    Str slotText2, slotText4;  // host-slot texts 2 and 4 of the current slot
    Str lineProtocol;          // first two characters of the slot's line protocol
};

// The processor code as text (one character, empty when none is set).
Str ProcessorCodeText();

// The host code of the current message by the rules above; `message` is the prepared text
// (processor "E" looks for "FM" in it). Recomputes CardSwiped for a debit entry.
std::int32_t HostTransactionCode(const Str& message);

// Host code, code text (with its per-processor additions) and header into `parts`.
// Result: 0 to go on with the assembly; -1 when the routine queued further steps ("A Cr" of
// processor "P" while settling) and the caller is to return.
std::int32_t ComposeCodeAndHeader(HostMessageParts& parts);

// The message assembly: header + the prepared message from its second character, then the
// terminal step and the check-character frame (or ETB and the frame for the multi-block
// batches). Kinds 7, 8, 17, the report kinds (12 to 14) and the batches "I" and "A" while
// settling are left as prepared.
void AssembleHostMessage(HostMessageParts& parts);

}  // namespace zov
