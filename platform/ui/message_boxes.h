#pragma once
// The win32 message-box sink of a program with windows: every box becomes a modal wx dialog.
// With ZOV_BOXES=stderr the boxes go to standard error and take their default button (tests).

namespace ui {

// Installs the sink; call once the wx application exists.
void install_message_box_dialogs();

}  // namespace ui
