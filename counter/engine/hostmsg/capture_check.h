#pragma once
// Whether the host's answer shows an authorized transaction that the host did not capture (the
// engine then holds it for a later capture): a rule per processor letter.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// result := -1 when the rule of CurrentProcessorCode finds the answer in ExtensionValue3 not
// captured for the transaction code in WorkString, else 0.
void ReplyNotCaptured(std::int32_t& result);

}  // namespace zov
