#include "ui/screen_place.h"

#include <wx/toplevel.h>

namespace ui {

bool ScreenPlaceKnown(const wxWindow& window) {
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&window));
    if (!top || !top->IsShown()) return false;
#ifdef __WXGTK__
    // Shown is not yet on the display: the top-level window's drawing area comes with it.
    return top->GTKGetDrawingWindow() != nullptr;
#else
    return true;
#endif
}

}  // namespace ui
