#pragma once
#include "runtime/engine_globals.h"

namespace zov {

// The engine's status line: written to the communication trace, never to the caller.
void ShowStatus(const Str& text);

}  // namespace zov
