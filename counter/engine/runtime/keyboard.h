#pragma once
// Keys, waits and dates of the engine program. There is no keyboard in the library: keys come
// from a keystroke script or, after the caller's cancel, as Esc.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

void RtWaitTicks(const std::int32_t& ticks);
std::int32_t RtTicksSince(Str& startMark);
Str KbdInkey(Str& key, std::int32_t keyboardOnly);
void KbdWaitKey(const std::int32_t& tickLimit, Str& key, std::int32_t mode);
void RtDateText(Str& result);
void RtCommandText(Str& result);
void ProgramPath(Str& result);
void TraceFileRotate(Str& name, std::int32_t rotate);

}  // namespace zov
