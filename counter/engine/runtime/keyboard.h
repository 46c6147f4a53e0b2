#pragma once
// Keys, waits, dates and the command line of the engine program. There is no keyboard in the
// library: keys come from the keystroke script (switch Y) or, after the caller's cancel, as Esc.
// Waits run on the platform clock and let the system run between its looks at the clock.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kKeyScriptFileNumber = 14;

// Waits that many ticks; the count is copied first, so the caller's variable may change meanwhile.
void RtWaitTicks(const std::int32_t& ticks);

// Ticks between now and the tick that the mark holds as digits. An empty mark is first set to
// the current tick, so the call that sets it gives 0.
std::int32_t RtTicksSince(Str& startMark);

// The next key into key (and as the result): empty when none is ready, Esc (27) after the
// caller's cancel, a zero character and a code for an extended key. A keyboardOnly of 0 plays
// the keystroke script when one is being played.
Str KbdInkey(Str& key, std::int32_t keyboardOnly);

// KbdInkey for a caller that only asks whether the key read is Esc: the same key is read, with
// the same effects, and no copy of it is made when there is none.
bool KbdEscapeKey(std::int32_t keyboardOnly);

// Waits until more than tickLimit ticks have passed, or a key ends the wait (Esc; Control-X in
// training mode). Mode 0 never reads a key; mode 2 returns at once while AddendumResponseFlag is
// set. key holds the last key read.
void KbdWaitKey(const std::int32_t& tickLimit, Str& key, std::int32_t mode);

// Today's local date, month first: "MM-DD-YYYY".
void RtDateText(Str& result);

// The argument text of the last initialise request.
void RtCommandText(Str& result);

// Appends "G" to name; with a nonzero rotate the file of the old name followed by "O" is
// deleted and the file of the new name is renamed to it.
void TraceFileRotate(Str& name, std::int32_t rotate);

}  // namespace zov
