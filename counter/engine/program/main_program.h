#pragma once
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// One run of the engine program: the initialisation run (RequestRun 0) or a request run
// (RequestRun 1), leaving the answer in AnswerText.
void EngineMain(std::int32_t& argCount, Str& argText);

// The per-request run state set before a request run.
void ResetRequestRunState();

}  // namespace zov
