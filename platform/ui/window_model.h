#pragma once
// What focus movement and class tests ask of a window, without a toolkit: its class name
// ("Button", "Edit", "ComboBox", "SysTabControl32", "msctls_progress32" ...), state, style bits,
// children and place. The wx windows answer it for their controls; models and tests use
// ModelWindow.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr unsigned kWsTabStop = 0x00010000, kWsGroup = 0x00020000;
// The button style bit that marks a radio button (both kinds of radio button carry it).
inline constexpr unsigned kBsRadioBit = 0x0004;
inline constexpr unsigned kWmKeyDown = 0x0100, kWmCommand = 0x0111;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Message {
    unsigned message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
};

class Window {
  public:
    virtual ~Window() = default;
    virtual std::string ClassName() const = 0;
    // False once the window is gone (its object may outlive it).
    virtual bool IsWindow() const { return true; }
    virtual bool IsEnabled() const = 0;
    virtual void Enable(bool enable) = 0;
    virtual bool IsVisible() const = 0;
    virtual unsigned Style() const = 0;
    virtual bool IsChecked() const { return false; }
    // Direct children, in creation order.
    virtual std::vector<Window*> Children() const { return {}; }
    virtual Rect ScreenRect() const = 0;
    virtual void SetFocus() = 0;
    virtual LResult Send(unsigned message, WParam wparam, LParam lparam) {
        (void)message, (void)wparam, (void)lparam;
        return 0;
    }
};

// A window kept in memory.
class ModelWindow : public Window {
  public:
    explicit ModelWindow(std::string className, unsigned style = kWsTabStop, Rect rect = {})
        : className_(std::move(className)), style_(style), rect_(rect) {}
    std::string ClassName() const override { return className_; }
    bool IsWindow() const override { return alive; }
    bool IsEnabled() const override { return enabled; }
    void Enable(bool enable) override { enabled = enable; }
    bool IsVisible() const override { return visible; }
    unsigned Style() const override { return style_; }
    bool IsChecked() const override { return checked; }
    std::vector<Window*> Children() const override { return children; }
    Rect ScreenRect() const override { return rect_; }
    void SetFocus() override { ++focusCount; }

    bool alive = true, enabled = true, visible = true, checked = false;
    std::vector<Window*> children;
    int focusCount = 0;

  private:
    std::string className_;
    unsigned style_;
    Rect rect_;
};

}  // namespace ui
