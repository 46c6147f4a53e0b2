#pragma once
// The controls of the transaction pages, created at run time: each sends its keys and commands
// to the current page's accelerator object first and tells the view when it gets the focus.
// The focus order of a page moves the focus among them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/window_model.h"

namespace station {

inline constexpr unsigned kMsgPageAccelerators = 1224;  // lparam: CPageAccelerators* or 0
inline constexpr unsigned kMsgControlFocus = 1232;      // lparam: the control's ui::Window*
// A key pressed with Alt reaches the controls as a system key.
inline constexpr unsigned kWmSysKeyDown = 0x0104;

// The accelerator table and command handlers of one page.
class CPageAccelerators {
  public:
    virtual ~CPageAccelerators() = default;
    void AddAccelerator(ui::WParam key, int commandId) { keys_[key] = commandId; }
    void SetHandler(int commandId, std::function<void(ui::LParam)> handler) {
        handlers_[commandId] = std::move(handler);
    }
    // A key-down of the table sends its command to the window; FALSE when the page has no table
    // or the message is no accelerator of it.
    virtual bool TranslateFor(ui::Window* window, const ui::Message& message) const;
    // Runs the page's handler of the command id in wparam; FALSE when none.
    virtual bool ExecuteCommand(ui::WParam wparam, ui::LParam lparam) const;

  private:
    std::map<ui::WParam, int> keys_;
    std::map<int, std::function<void(ui::LParam)>> handlers_;
};

// The view's answer to message 1232 (the active view of the main window); empty: no view.
using ControlFocusTarget = std::function<ui::LResult(unsigned message, ui::Window* control)>;
void SetControlFocusTarget(ControlFocusTarget target);
// Sends message 1232 to the active view; TRUE when a view exists and answers nonzero.
bool NotifyControlFocus(ui::Window* control);

// What every run-time control adds to its base control.
class CAccelBehaviour {
  public:
    explicit CAccelBehaviour(ui::Window& window) : window_(window) {}
    CPageAccelerators* Accelerators() const { return accel_; }
    // The page's accelerator object takes the message first; else the base's answer.
    bool PreTranslateMessage(const ui::Message& message, const std::function<bool()>& base) const;
    bool OnCommand(ui::WParam wparam, ui::LParam lparam, const std::function<bool()>& base) const;
    // After the base's own focus handling.
    void OnSetFocus() const { NotifyControlFocus(&window_); }
    // Message 1224 stores the page's accelerator object; true when the message was that one.
    bool OnUserMessage(unsigned message, ui::LParam lparam, ui::LResult& result);

  private:
    ui::Window& window_;
    CPageAccelerators* accel_ = nullptr;
};

// A run-time control of a page model: a window of its class with the behaviour above. The wx
// counterparts wrap the toolkit's controls with the same behaviour.
class CRunTimeControl : public ui::ModelWindow {
  public:
    CRunTimeControl(std::string className, unsigned style = ui::kWsTabStop, ui::Rect rect = {})
        : ui::ModelWindow(std::move(className), style, rect), behaviour_(*this) {}
    ui::LResult Send(unsigned message, ui::WParam wparam, ui::LParam lparam) override;
    void SetFocus() override {
        ui::ModelWindow::SetFocus();
        behaviour_.OnSetFocus();
    }
    CAccelBehaviour& Behaviour() { return behaviour_; }
    // Commands that no page handler took.
    std::vector<ui::WParam> baseCommands;

  private:
    CAccelBehaviour behaviour_;
};

// The window class names of the run-time controls.
inline constexpr const char *kClassButton = "Button", *kClassEdit = "Edit",
                            *kClassComboBox = "ComboBox", *kClassStatic = "Static",
                            *kClassTab = "SysTabControl32", *kClassProgress = "msctls_progress32",
                            *kClassListView = "SysListView32", *kClassListBox = "ListBox";

bool IsWindowClass(const ui::Window* window, const std::string& className);
bool IsEnabledWindowOfClass(const ui::Window* handle, const ui::Window* object,
                            const std::string& className);
bool IsRadioButton(const ui::Window* window);
bool IsComboBox(const ui::Window* window);
bool IsTabControl(const ui::Window* window);
bool IsProgressControl(const ui::Window* window);

// The focus order of one page.
class CFocusOrder {
  public:
    void Clear();
    ui::Window* GetCurrentWindow() const;
    // Every descendant, depth first in child order; each enabled while it is appended.
    bool CollectChildren(ui::Window* window);
    bool AddWindow(ui::Window* window);
    void Append(const CFocusOrder& other);
    // Top first, then left.
    void SortByPosition();
    ui::Window* Next();
    ui::Window* Previous();
    ui::Window* NextInGroup();
    ui::Window* PreviousInGroup();
    void SetCurrentByWindow(ui::Window* window);
    void SetCurrentByHandle(ui::Window* window) { SetCurrentByWindow(window); }
    void SetCurrentByIndex(int index);
    int IndexOf(const ui::Window* window) const;
    int GetCount() const { return static_cast<int>(windows_.size()); }
    int CurrentIndex() const { return current_; }
    // Message 1232 from a control: its index becomes current; the window to focus (a combo
    // box's edit part).
    ui::Window* TakeFocusFrom(ui::Window* window);

  private:
    bool IsFocusStop(int index) const;
    static ui::Window* FocusTarget(ui::Window* window);

    std::vector<ui::Window*> windows_;
    int current_ = 0;
};

}  // namespace station
