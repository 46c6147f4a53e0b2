#pragma once
// A splash picture: a borderless window of the bitmap's size centred on the screen, which goes
// when its time on the platform clock has passed or at the first key or mouse-button press the
// program sees (it asks TakesInput from its event filter).
#include <cstdint>

class wxBitmap;
class wxEvent;
class wxWindow;

namespace ui {

class SplashWindow {
  public:
    // Shows the bitmap over the owner for `ms`; nothing is shown for a bitmap that is not ok.
    static void Show(wxWindow* owner, const wxBitmap& bitmap, std::int64_t ms);
    static bool Showing();
    // Hides it; the owner is then updated.
    static void Hide();
    // A key or mouse-button press while it shows hides it: true then, the event goes no further.
    static bool TakesInput(const wxEvent& event);
};

}  // namespace ui
