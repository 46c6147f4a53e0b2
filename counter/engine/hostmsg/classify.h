#pragma once
// Classification of a host reply (HostReply = ExtensionValue3, of which ExtensionValue3Length
// characters count): a rule chosen by the processor letter (CurrentProcessorCode,
// case-sensitive), a common pass over the approval and refusal texts of the message file, and an
// approval-code check for a few processors. A reply too short to hold a piece that a rule reads
// is never approved by that rule.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// result := -1 approved, 0 not approved, or 1 (processor "c" only: accepted, not an ordinary
// approval). Always ends with the status line "AUTH" + result + group + processor + "|" + reply.
void ClassifyHostResponse(std::int32_t& result);

// Whether ClassifyHostResponse would now leave nothing but its result: the processor's rules
// write nothing (those of "P", "Q" and "c" do) and the status line is silent.
bool ClassificationLeavesOnlyItsResult();

// The special answers that the engine itself produces: kind := -1 for message 106 (the clerk's
// Esc), 2 for a reply beginning with message 104 (no reply), 1 (only when kind was nonzero on
// entry) for message 657 without "DATA", 168 or 172; else 0.
void CheckSpecialReply(std::int32_t& kind);

// Rewrites an answer text (approval code in positions 1-6, the address-verification letter in 7)
// with the wording of that letter when address data was entered; a check's answer only loses its
// trailing blanks.
void AvsResultText(Str& text);

}  // namespace zov
