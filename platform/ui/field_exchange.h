#pragma once
// Dialog data exchange without a toolkit: a dialog hands its controls' texts through CEditText,
// and a field routine that refuses a value fails the exchange on that control.
#include <functional>
#include <string>

namespace ui {

// The text of an edit control as field routines see it.
class CEditText {
  public:
    virtual ~CEditText() = default;
    virtual std::string GetWindowText() const = 0;
    virtual void SetWindowText(const std::string& text) = 0;
    // Repaints at once.
    virtual void UpdateWindow() {}
};

// An edit control kept in memory (dialog models and tests).
class MemoryEdit : public CEditText {
  public:
    explicit MemoryEdit(std::string text = {}) : text_(std::move(text)) {}
    std::string GetWindowText() const override { return text_; }
    void SetWindowText(const std::string& text) override { text_ = text; }
    void UpdateWindow() override { ++repaints; }
    int repaints = 0;

  private:
    std::string text_;
};

class CDataExchange {
  public:
    // save: the controls' texts go to the values (and are checked); else the values are shown.
    CDataExchange(bool save, std::function<CEditText*(int controlId)> control)
        : m_bSaveAndValidate(save), control_(std::move(control)) {}

    const bool m_bSaveAndValidate;
    // The control of that id (null when the dialog has none).
    CEditText* PrepareEditCtrl(int controlId) {
        lastControl_ = controlId;
        return control_ ? control_(controlId) : nullptr;
    }
    // The exchange stops; the dialog stays open with the focus on the last prepared control.
    void Fail() { failedControl_ = lastControl_; }
    bool Failed() const { return failedControl_ != kNone; }
    int FailedControl() const { return failedControl_; }

  private:
    static constexpr int kNone = -1;
    std::function<CEditText*(int)> control_;
    int lastControl_ = kNone;
    int failedControl_ = kNone;
};

// The framework's own integer routines: a text that is not an integer, or one outside the range,
// is refused with its standard messages.
inline constexpr char kPromptInteger[] = "Please enter an integer.";
inline constexpr char kPromptIntegerRange[] = "Please enter an integer between %1 and %2.";

// An optional sign and decimal digits, surrounding blanks allowed; false for anything else or a
// value beyond 32 bits.
bool ParseInteger(const std::string& text, long long& value);

// Shows the integer or, saving, reads it; a failed read shows kPromptInteger and fails.
void DDX_Text(CDataExchange& dx, int controlId, int& value, const std::string& caption = {});
// Saving only: a value outside [low, high] shows kPromptIntegerRange filled in and fails.
void DDV_MinMaxInt(CDataExchange& dx, int value, int low, int high, const std::string& caption = {});

}  // namespace ui
