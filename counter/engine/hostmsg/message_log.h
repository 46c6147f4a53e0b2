#pragma once
// The daily log of the messages sent to and received from the hosts. (The labelled status line
// that goes with it, ShowStatusLine, is in program/status.h.)
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The log file of today: LogFilePrefix + the first two characters of FileDirectoryBase() + today's
// date as YYMMDD + ".LOG", or ".LOH" while option D (locally composed replies) is on.
Str MessageLogFileName();

// Appends the first length characters of the text to today's log as one line (CR LF), the file
// created when missing (owner-only). Control characters are kept; account numbers keep only
// their first six and last four digits and card track data is left out, so that no card data is
// stored in clear. A length below 1 writes nothing and creates no file. A log that cannot be
// opened ends the request through RtFatalError (error 9).
void AppendMessageLog(const Str& text, const std::int32_t& length);

}  // namespace zov
