#pragma once
// Where a window is on the screen is known only once its top-level window is on the display:
// asked before, the toolkit answers nothing and complains.
#include <wx/window.h>

namespace ui {

bool ScreenPlaceKnown(const wxWindow& window);

}  // namespace ui
