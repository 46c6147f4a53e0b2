#pragma once
// Prepared entry lines: text files whose lines stand for what a clerk would type or swipe, taken
// one at a time into the entry form (Ctrl-Y from a fixed file, Ctrl-X from a chosen one). A line
// is only entry text; nothing in it is trusted or compared.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kKeyPreparedFixed = '\x19';   // Ctrl-Y
inline constexpr char kKeyPreparedChosen = '\x18';  // Ctrl-X

// Message numbers: the file-name stem, and the lines given when no line is found.
inline constexpr std::int32_t kMsgPreparedStem = 491, kMsgPreparedChosenNone = 474,
                              kMsgPreparedFixedNone = 475;

// text "~name" chooses the Ctrl-X file: DataDirectory or ProgramDirectory, message 491 and the
// name; failing both, the name's first two characters with "XX", then with ".DEM"; failing all
// three, none. text is left holding the name tried last.
// Any other text takes a line: for key Ctrl-Y from ProgramDirectory + message 491 + ".LIC",
// otherwise from the chosen file; each call takes the next line, starting over after the last.
// No line gives message 475 (Ctrl-Y) or 474.
void TestEntryLine(Str& text, Str& key);

}  // namespace zov
