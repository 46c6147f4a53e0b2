#pragma once
// The idle loop, program "m" of the main program's chain: the engine's state between
// transactions. Each pass decides what comes next (a saved transaction whose turn has come, the
// next request file of the multi-user request directory, a due settlement, the host session's
// end after an idle time-out, a key wait in keyboard operation, or the end of the caller's run),
// puts its steps in front of ProgramChain and returns.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgIdleWaiting = 3, kMsgSettleDue = 61, kMsgAnswerExtension = 541;

// The loop's own state between passes (kept with the engine's globals).
struct IdleModuleState {
    std::int32_t idleState =
        0;                     // 0 after a hand-over, 1 timer running for a caller, -1 "CE" queued
    std::int32_t timeout = 0;  // ticks
    Str timer;                 // tick count of RtTicksSince
    Str key, name;
    std::int32_t status = 0;
};
IdleModuleState& IdleState();

// Program "m". Entries: P (look for work), A (take over the request file whose path is in
// WorkString), C (after the host session's end), R (key wait after a settlement), r (decide by
// the drive mode after a settlement); any other letter starts or continues idling.
void IdleLoop();

// The idle time-out in ticks for the configuration in force.
std::int32_t IdleTimeout();

}  // namespace zov
