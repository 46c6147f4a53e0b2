#pragma once
// Menu update handlers: before a menu shows, each command in [first, last] takes the state the
// handler gives it (checkable items their check mark too).
#include <wx/event.h>

#include <functional>

#include "ui/command_update.h"

namespace ui {

void BindMenuUpdates(wxEvtHandler& frame, int first, int last,
                     std::function<CommandUpdate(int command)> state);

}  // namespace ui
