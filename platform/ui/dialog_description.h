#pragma once
// A dialog laid out at run time, in dialog units: the header and one item per control in
// creation (and tab) order. The window logic fills it without a toolkit; the UI layer creates the
// window from it.
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {
struct DialogTemplate;
}

namespace ui {

inline constexpr std::uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000,
                               kWsDisabled = 0x08000000, kWsBorder = 0x00800000,
                               kWsVScroll = 0x00200000, kDsSetFont = 0x40, kEsAutoHScroll = 0x80,
                               kSsRight = 0x2, kCbsAutoHScroll = 0x40, kCbsDropDown = 0x2,
                               kWsExClientEdge = 0x200,
                               kBsGroupBox = 0x7, kSsLeft = 0x0, kBsDefPushButton = 0x1,
                               kBsAutoCheckBox = 0x3, kBsAutoRadioButton = 0x9;
inline constexpr std::uint16_t kClassButton = 128, kClassEdit = 129, kClassStatic = 130,
                               kClassComboBox = 133;

// A control's own font; height 0 keeps the window's font.
struct DialogFont {
    int height = 0;  // pixels
    int weight = 400;
    bool variablePitch = false, swiss = false;
    std::string face;
    bool operator==(const DialogFont&) const = default;
};

struct DialogItem {
    std::uint32_t style = 0, exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::uint16_t classAtom = 0;
    std::string text;
    DialogFont font;
    // An edit's typing limit (0: none).
    int limitText = 0;
};

struct DialogDescription {
    std::uint32_t style = 0, exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    int pointSize = 8;
    // Items placed in pixels rather than dialog units.
    bool pixels = false;
    // Static texts keep their own alignment (left unless kSsRight) in dialog units too.
    bool ownAlignment = false;
    std::vector<DialogItem> items;
};

// A dialog template of a resource module as a description: its controls with their kinds,
// group starts, disabled and default states, in dialog units.
DialogDescription DescriptionOf(const win32::DialogTemplate& dialog);

}  // namespace ui
