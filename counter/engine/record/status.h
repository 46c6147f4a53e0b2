#pragma once
#include "runtime/engine_globals.h"

namespace zov {

// The engine's status line: written to the communication trace (display mode 2), never to the
// caller. The first one after the library is loaded is preceded, when StatusTitle is set, by the
// title line (TodayText and StatusTitle, with the current request text).
void ShowStatus(const Str& text);
// One status line with its label through the trace; written only when the trace level is not 0.
void ShowStatusLine(const Str& label, const Str& text);
// Whether ShowStatus would now change nothing (see TraceStatusLineSilent; no title pending): a
// caller whose line costs more to build than the rest of its work asks first. Asked for many
// records and every host message: it reads the flag the trace keeps, in line.
inline bool StatusLineSilent() {
    const auto& g = G();
    return g.TraceLevel == 0 && g.TraceAtRest && (g.StatusTitle.empty() || g.StatusTitleShown != 0);
}

}  // namespace zov
