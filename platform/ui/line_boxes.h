#pragma once
// Programs that also run without a display (a scheduled job, say): there each message box
// becomes one line "PROGRAM: text" on standard error and an event of the program's source, and
// takes its default button.
#include <string>

#include "eventlog/eventlog.h"

namespace ui {

// True when an X or Wayland display is named in the environment.
bool has_display();

// Puts the line boxes in place of the message boxes for the rest of the process. Boxes with the
// error icon are error events; the others are events of other_type.
void install_line_boxes(const std::string& program, eventlog::Type other_type);

}  // namespace ui
