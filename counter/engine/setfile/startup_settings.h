#pragma once
// What the engine sets up at every initialisation before the set file: constant texts, the file
// system's conventions, the switches of the initialise request, the version line, the message
// files, the entry-form definitions, the keystroke file, the answer letters and the directories
// of a multi-user installation.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// result: 0 when the set-file load may go on, -1 when it must stop. stationId receives the
// station number; scratch the last directory handled (without its separator).
void StartupSettings(std::int32_t& result, Str& stationId, Str& scratch);

}  // namespace zov
