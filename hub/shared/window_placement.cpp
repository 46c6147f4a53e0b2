#include "shared/window_placement.h"

#include "registry/profile.h"

namespace orlen {

namespace {

struct Key {
    const char* name;
    int WindowPlacement::*field;
};
constexpr Key kKeys[] = {
    {"showCmd", &WindowPlacement::showCmd},
    {"flags", &WindowPlacement::flags},
    {"ptMinPosition.x", &WindowPlacement::minX},
    {"ptMinPosition.y", &WindowPlacement::minY},
    {"ptMaxPosition.x", &WindowPlacement::maxX},
    {"ptMaxPosition.y", &WindowPlacement::maxY},
    {"left", &WindowPlacement::left},
    {"top", &WindowPlacement::top},
    {"right", &WindowPlacement::right},
    {"bottom", &WindowPlacement::bottom},
};

}  // namespace

void SaveWindowPlacement(registry::Profile& profile, const std::string& section,
                         const WindowPlacement& placement) {
    for (const Key& key : kKeys) profile.write_int(section, key.name, placement.*key.field);
}

WindowPlacement LoadWindowPlacement(const registry::Profile& profile, const std::string& section) {
    WindowPlacement placement;
    for (const Key& key : kKeys)
        placement.*key.field =
            profile.get_int(section, key.name, key.field == &WindowPlacement::showCmd ? 5 : 0);
    placement.length = 44;
    return placement;
}

}  // namespace orlen
