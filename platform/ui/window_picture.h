#pragma once
// A picture of a window as the screen shows it, saved as PNG (window tests look at it after the
// run).
#include <string>

class wxWindow;

namespace ui {

bool SaveWindowPicture(wxWindow& window, const std::string& path);

}  // namespace ui
