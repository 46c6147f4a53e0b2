#include "ui/splash_window.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "win32/timers.h"

namespace ui {

namespace {

class SplashFrame : public wxFrame {
  public:
    SplashFrame(wxWindow* owner, const wxBitmap& bitmap)
        : wxFrame(owner, wxID_ANY, wxEmptyString, wxDefaultPosition,
                  wxSize(bitmap.GetWidth(), bitmap.GetHeight()),
                  wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxSTAY_ON_TOP),
          bitmap_(bitmap) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.DrawBitmap(bitmap_, 0, 0);
        });
        CentreOnScreen();
    }

  private:
    wxBitmap bitmap_;
};

SplashFrame* g_splash = nullptr;
wxWindow* g_owner = nullptr;
win32::timers::TimerId g_timer = 0;

}  // namespace

void SplashWindow::Show(wxWindow* owner, const wxBitmap& bitmap, std::int64_t ms) {
    if (g_splash != nullptr || !bitmap.IsOk()) return;
    g_owner = owner;
    g_splash = new SplashFrame(owner, bitmap);
    g_splash->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != g_splash) return;
        g_splash = nullptr;
        if (g_timer != 0) win32::timers::kill_timer(g_timer);
        g_timer = 0;
    });
    g_splash->Show();
    g_splash->Update();
    g_timer = win32::timers::set_timer(ms, [] { Hide(); });
}

bool SplashWindow::Showing() { return g_splash != nullptr; }

void SplashWindow::Hide() {
    if (g_timer != 0) win32::timers::kill_timer(g_timer);
    g_timer = 0;
    if (g_splash == nullptr) return;
    g_splash->Destroy();
    g_splash = nullptr;
    if (g_owner != nullptr) g_owner->Update();
}

bool SplashWindow::TakesInput(const wxEvent& event) {
    if (g_splash == nullptr) return false;
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN &&
        type != wxEVT_MIDDLE_DOWN)
        return false;
    Hide();
    return true;
}

}  // namespace ui
