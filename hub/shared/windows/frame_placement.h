#pragma once
// A frame's place between runs, kept in a profile section of its own.
#include <wx/window.h>

#include <string>

#include "registry/profile.h"
#include "shared/window_placement.h"

namespace orlen {

// A placement kept from an earlier run is applied when it is valid.
inline void PlaceFrame(wxWindow& frame, const registry::Profile& profile, const std::string& section) {
    const WindowPlacement p = LoadWindowPlacement(profile, section);
    if (p.IsValid()) frame.SetSize(p.left, p.top, p.right - p.left, p.bottom - p.top);
}

inline void KeepPlacement(wxWindow& frame, registry::Profile& profile, const std::string& section) {
    WindowPlacement p;
    const wxRect r = frame.GetRect();
    p.left = r.x;
    p.top = r.y;
    p.right = r.x + r.width;
    p.bottom = r.y + r.height;
    SaveWindowPlacement(profile, section, p);
}

}  // namespace orlen
