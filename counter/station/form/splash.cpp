#include "form/splash.h"

namespace station {
namespace {

constexpr unsigned kKeyDown = 0x0100, kSysKeyDown = 0x0104;
constexpr unsigned kButtonDowns[] = {0x0201, 0x0204, 0x0207, 0x00A1, 0x00A4, 0x00A7};

bool g_enabled = false;
std::unique_ptr<SplashSurface> g_splash;

}  // namespace

void CSplashWindow::Enable(bool enable) { g_enabled = enable; }

bool CSplashWindow::Enabled() { return g_enabled; }

bool CSplashWindow::Showing() { return g_splash != nullptr; }

void CSplashWindow::Forget() { g_splash.reset(); }

void CSplashWindow::ShowSplash(
    int bitsPerPixel,
    const std::function<std::unique_ptr<SplashSurface>(unsigned bitmap)>& create) {
    if (!g_enabled || g_splash || !create) return;
    g_splash = create(BitmapFor(bitsPerPixel));
    if (g_splash) g_splash->Paint();
}

bool CSplashWindow::HideOnInput(unsigned message, const std::function<void()>& repaintMain) {
    if (!g_splash) return false;
    bool press = message == kKeyDown || message == kSysKeyDown;
    for (unsigned m : kButtonDowns) press = press || message == m;
    if (!press) return false;
    g_splash.reset();
    if (repaintMain) repaintMain();
    return true;
}

}  // namespace station
