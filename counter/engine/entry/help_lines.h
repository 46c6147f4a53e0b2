#pragma once
// Help texts and the code-table picker of the engine's own character screen. The first
// character of the text selects the function: 29 sets the help file (the rest is its base
// name), 27 opens the table picker on the named code table, 28 the list viewer; anything else
// (also an empty text) is a help topic shown in up to three rows from ScreenRow. Lines handed to
// the screen also go to the entry-screen recorder (record/screen_frame.h).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kHelpSetFile = 29, kHelpPicker = 27, kHelpListViewer = 28;

// Messages of the picker and the list viewer.
inline constexpr std::int32_t kMsgPickerHeading = 829, kMsgPickerPrompt = 830, kMsgPickerAdd = 838,
                              kMsgListFile = 518, kMsgListPrompt = 736;

// Help topics: a topic longer than three characters becomes its right-trimmed upper-case form.
// Table picker: the text receives the chosen entry followed by a carriage return, empty when the
// table does not exist, on Esc, or when no key can come (nothing is then appended to the table).
// List viewer: the text is the search text; a page starts at the next line holding it, and
// carriage return makes the typed text the search text and shows the next page. Esc, or no key
// to come, ends the viewer at once with an empty text.
void HelpScreen(Str& text);
// The same for a caller that does not read the text back (a literal topic).
void HelpScreen(const Str& text);

}  // namespace zov
