#pragma once
// Program "I" of the main program's chain: the engine serves a remote system over the host
// line. It sends ENQ, takes the request text that comes back, stores it in the group file, runs
// it through the batch-file steps, answers the remote system and starts over.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgInboundOptionDText = 480, kMsgInboundCancelled = 106,
                              kMsgInboundInvalid = 166, kMsgInboundApproved = 35;

// The conversation's state between its steps.
struct InboundStepsState {
    std::int32_t error = 0;          // 0 none, 1-8 from the parse, 99 from sub-code "L"
    std::int32_t replyFileMode = 0;  // -1 while the answer-lines file is being sent
    std::int32_t replyFile = 0;
    Str savedText, rawCopy, entryType, answerText, answerLinesName;
    std::int32_t optionDStarted = 0;  // the option-D start runs once per engine load
};
InboundStepsState& InboundSteps();

// Whether a name the remote system sent may name a file: letters and digits only, so that it
// can only name a file of the data directory.
bool PlainInboundName(const Str& name);

// Program "I"; its entry letter is ChainSubCode.
void InboundRequestStep();

}  // namespace zov
