#pragma once
// A frame's position between runs: the window placement record in a profile section of its own.
#include <string>

namespace registry {
class Profile;
}

namespace orlen {

struct WindowPlacement {
    int length = 44;
    int flags = 0;
    int showCmd = 5;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    // A record read back is used only when its bottom is not 0.
    bool IsValid() const { return bottom != 0; }
};

void SaveWindowPlacement(registry::Profile& profile, const std::string& section,
                         const WindowPlacement& placement);
WindowPlacement LoadWindowPlacement(const registry::Profile& profile, const std::string& section);

}  // namespace orlen
