#pragma once
// The font chooser: a face and a height in points, as programs keep them in their profiles.
#include <wx/window.h>

#include <string>

namespace ui {

struct FontChoice {
    std::string face;
    int points = 10;
};

// Shows the toolkit's font dialog starting at `font`; false for Cancel (`font` unchanged).
bool RunFontDialog(wxWindow* parent, FontChoice& font);

}  // namespace ui
