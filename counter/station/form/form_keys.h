#pragma once
// The form's own controls as stops of the focus order (the current tab control, Clear and
// Submit), and what the Edit menu asks of the focused control and the clipboard.
#include <string>

#include "ui/window_model.h"

namespace station {

class TransactionFormView;

// Accelerator commands of the form's keyboard.
namespace keys {
inline constexpr int kDemoAccount = 31934, kSubmit = 31935, kClear = 31936, kPreviousTab = 31940,
                     kNextTab = 31941, kNextField = 31942, kPreviousField = 31943, kUp = 31944,
                     kDown = 31945, kPageUp = 31946, kPageDown = 31947, kTop = 31948,
                     kBottom = 31949, kEnter = 31950;
// With the batch review (31890), book to ship (31891) and the lookup (31802) of the view.
inline constexpr int kDelete = 31892, kStopEditing = 31893, kSave = 31894, kPrintReceipt = 31895;
inline constexpr int kEditCopy = 0xE122, kEditCut = 0xE123, kEditPaste = 0xE125, kEditUndo = 0xE12B;
// With message 1232 of the run-time controls.
inline constexpr unsigned kMsgFocusTabs = 1233, kMsgContextHelp = 1227;
inline constexpr int kScrollMargin = 14;
inline constexpr unsigned kDeleteQuestion = 12002, kDeleteFailed = 12001, kSaveFailed = 12000,
                          kConvertNotice = 15061;
inline constexpr const char* kNoTooltip = "Tooltip is not available for this control !";
}  // namespace keys

class FormFixedWindow : public ui::Window {
  public:
    enum Which { kTabs, kClear, kSubmit };
    FormFixedWindow(const char* className, TransactionFormView* view, Which which)
        : className_(className), view_(view), which_(which) {}
    std::string ClassName() const override { return className_; }
    bool IsEnabled() const override;
    void Enable(bool enable) override;
    bool IsVisible() const override;
    unsigned Style() const override { return ui::kWsTabStop; }
    ui::Rect ScreenRect() const override { return {}; }
    void SetFocus() override { ++focusCount; }
    int focusCount = 0;

  private:
    const char* className_;
    TransactionFormView* view_;
    Which which_;
};

// The focused control and the clipboard; the program's windows answer it, tests fake it.
class EditControls {
  public:
    virtual ~EditControls() = default;
    // The focused window is an edit control: its id and the window holding it.
    virtual bool FocusIsEdit() const = 0;
    virtual int FocusId() const = 0;
    virtual const void* FocusParent() const = 0;
    virtual bool FocusHasSelection() const = 0;
    virtual bool FocusReadOnly() const = 0;
    virtual bool ClipboardHasText() const = 0;
    // WM_COPY, WM_CUT or WM_PASTE to the focused edit.
    virtual void SendToFocus(int editCommand) = 0;
    // The control still exists in that window and can undo; Undo sends EM_UNDO.
    virtual bool CanUndo(const void* parent, int controlId) const = 0;
    virtual void Undo(const void* parent, int controlId) = 0;
};

}  // namespace station
