#pragma once
// The engine program's main program: the initialisation run and the request run over the
// program chain.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// One run of the engine program: the initialisation run (RequestRun 0) or a request run
// (RequestRun 1), leaving the answer in AnswerText. The arguments are kept and not used.
void EngineMain(std::int32_t& argCount, Str& argText);
void EngineMainBody();

// The per-request run state set before a request run.
void ResetRequestRunState();

// A program of the chain, run for the first character of a selection.
using ChainProgram = void (*)();

// Replaces the program of a chain letter (nullptr: not available in this build) and returns the
// one it replaces; tests stand in their own programs this way.
ChainProgram SetChainProgram(char letter, ChainProgram program);

// Replaces the day-change program run when the date has moved on since the last request and
// returns the one it replaces.
ChainProgram SetDayChangeProgram(ChainProgram program);

// The most selections one request run takes before it is ended as a runaway chain.
inline constexpr std::int32_t kMaxChainSelections = 100000;

}  // namespace zov
