#pragma once
// The picture that covers the middle of the screen while the station starts, until the clerk
// presses a key or a mouse button. The program's window paints it; this keeps when it exists.
#include <functional>
#include <memory>

namespace station {

inline constexpr unsigned kSplash16Colours = 162, kSplash256Colours = 127;
inline constexpr int kSplashWidth = 520, kSplashHeight = 317;

// The splash window on the screen; destroying it takes it off the screen.
class SplashSurface {
  public:
    virtual ~SplashSurface() = default;
    virtual void Paint() = 0;
};

class CSplashWindow {
  public:
    // The picture for the screen's colour depth.
    static unsigned BitmapFor(int bitsPerPixel) {
        return bitsPerPixel < 9 ? kSplash16Colours : kSplash256Colours;
    }
    static void Enable(bool enable);
    static bool Enabled();
    // Unless disabled or already shown: create makes the window for the bitmap (null when it
    // cannot), which is then painted at once.
    static void ShowSplash(
        int bitsPerPixel,
        const std::function<std::unique_ptr<SplashSurface>(unsigned bitmap)>& create);
    // A key or mouse-button press while the splash is up hides it and repaints the main window;
    // true then: the message goes no further.
    static bool HideOnInput(unsigned message, const std::function<void()>& repaintMain = {});
    static bool Showing();
    // The window went by another road (its owner closed): the splash object is deleted.
    static void Forget();
};

}  // namespace station
