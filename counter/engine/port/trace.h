#pragma once
// The communication trace and the session display: one line writer for the host session's status
// labels (to the caller), the engine's text output (standard output) and the trace file, in which
// every character sent to or received from a host is written with its control characters spelled
// by name.
//
// Trace level (TraceLevel): 0 writes nothing, 2 the trace file only, above 2 both, 1 and negative
// values standard output only. Display modes of TraceWrite: 0 a piece of trace text; 1 also hands
// the label to the caller as a status text, whatever the level; 2 a status line (as 0, then the
// line is ended and the trace file closed, unless the label is empty); 3 ends the line and closes
// the file; 4 and above close the file only.
//
// Nothing secret reaches the trace in the clear: a line is written when it ends (or the file
// closes), and then runs of 13 or more digits keep only their first six and last four digits and
// card track data is left out. The trace file (TraceBaseName + "DBG", the previous one "DBO") is
// created owner-only.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Writes one piece of output. The row is passed through; the column follows standard output; the
// text variable is cleared on return.
void TraceWrite(Str& label, Str& text, std::int32_t& mode, std::int32_t& row, std::int32_t& column,
                std::int32_t& show, std::int32_t& hold);
// Whether a status line (display mode 2, hold 0, a label) would change nothing at all: trace
// level 0, no trace file open, and the last write of that same kind, so that even the state
// kept between calls stays as it is. Worked out from the trace's state; the trace keeps the same
// answer, but for the level, in EngineGlobals::TraceAtRest at each write of that state.
bool TraceStatusLineSilent();
// Writes a pending repeat count and, with an end flag of -1 (trace level not 0, something on the
// line), ends the line.
void TraceLineEnd(std::int32_t endFlag);

// The text as the trace writes it: account numbers cut to their first six and last four digits,
// track data left out, the hidden texts (TraceHiddenTexts) starred out.
Str TraceMaskSecrets(const Str& line);
// The current trace file's name (TraceBaseName, or the default, + "DBG").
Str TraceCurrentFileName();

// Session display: label k is SessionLabels[k] (message 100 + k) padded with blanks and cut to
// 36 characters; label 0 is empty. SessionShow writes it with the text through TraceWrite with
// the session block's show flag.
void SessionShow(std::int32_t labelNumber, const Str& text, std::int32_t mode);
void SessionShowText(const Str& text);      // display mode 0, no label
void SessionShowPause(std::int32_t pause);  // label 15 and the pause, display mode 0
void SessionTraceEvent(const Str& label, const Str& text, std::int32_t mode = 2);  // named event
// The label text of label k as shown (padded and cut to 36 characters).
Str SessionLabelText(std::int32_t labelNumber);

}  // namespace zov
