#pragma once
// Hooks of the main program around its command loop: an interface to a resident driver reached
// through a software interrupt, and a trap flag switched on and off. No driver is configured in
// this system (ResidentInterrupt stays 0) and the interrupt statement does nothing, so the hooks
// only keep the engine state below.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Function number of the resident driver's hook call.
inline constexpr std::int32_t kResidentFunction = 0x11A;

// Sub-functions the main program passes: start value, level, and its own two calls.
inline constexpr std::int32_t kResidentStart = 13, kResidentLevel = 10;

// With ResidentInterrupt not 0, calls it with the function number, ResidentHookValue and
// ResidentSubFunction; otherwise nothing.
void ResidentCall();

// At the start of a request: passes a stored ResidentStartValue (sub-function 13), then sets
// ResidentHookLevel to -1, clears PendingCommandCode and passes the level.
void ResidentCallStart();

// Passes ResidentHookLevel with sub-function 10.
void ResidentCallLevel();

// TrapFlag 0 -> 1 and 1 -> 0; any other call leaves it.
void TrapOn();
void TrapOff();

}  // namespace zov
