#pragma once
// Dialog data exchange without a toolkit: a dialog hands its controls' texts through CEditText,
// and a field routine that refuses a value fails the exchange on that control.
#include <functional>
#include <string>
#include <vector>

namespace ui {

// The text of an edit control as field routines see it.
class CEditText {
  public:
    virtual ~CEditText() = default;
    virtual std::string GetWindowText() const = 0;
    virtual void SetWindowText(const std::string& text) = 0;
    // Repaints at once.
    virtual void UpdateWindow() {}
    // The most characters typing may put into the control (0: no limit).
    virtual void SetLimitText(int /*limit*/) {}
};

// A control whose state is a number: a check box (0 or 1), a list's selection (-1 none) or a
// radio group's checked button (its index from the group's first button, -1 none).
class CValueControl {
  public:
    virtual ~CValueControl() = default;
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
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
    CDataExchange(bool save, std::function<CEditText*(int controlId)> control,
                  std::function<CValueControl*(int controlId)> valueControl = {})
        : m_bSaveAndValidate(save),
          control_(std::move(control)),
          valueControl_(std::move(valueControl)) {}

    const bool m_bSaveAndValidate;
    // The control of that id (null when the dialog has none).
    CEditText* PrepareEditCtrl(int controlId) {
        lastControl_ = controlId;
        return control_ ? control_(controlId) : nullptr;
    }
    CValueControl* PrepareCtrl(int controlId) {
        lastControl_ = controlId;
        return valueControl_ ? valueControl_(controlId) : nullptr;
    }
    // The exchange stops (the routines after it do nothing); the dialog stays open with the
    // focus on the last prepared control.
    void Fail() { failedControl_ = lastControl_; }
    bool Failed() const { return failedControl_ != kNone; }
    int FailedControl() const { return failedControl_; }
    int LastControl() const { return lastControl_; }

  private:
    static constexpr int kNone = -1;
    std::function<CEditText*(int)> control_;
    std::function<CValueControl*(int)> valueControl_;
    int lastControl_ = kNone;
    int failedControl_ = kNone;
};

// The framework's own integer routines: a text that is not an integer, or one outside the range,
// is refused with its standard messages.
inline constexpr char kPromptInteger[] = "Please enter an integer.";
inline constexpr char kPromptIntegerRange[] = "Please enter an integer between %1 and %2.";
inline constexpr char kPromptReal[] = "Please enter a number.";
inline constexpr char kPromptMaxChars[] = "Please enter no more than %1 characters.";

// An optional sign and decimal digits, surrounding blanks allowed; false for anything else or a
// value beyond 32 bits.
bool ParseInteger(const std::string& text, long long& value);

// Shows the integer or, saving, reads it; a failed read shows kPromptInteger and fails.
void DDX_Text(CDataExchange& dx, int controlId, int& value, const std::string& caption = {});
// Saving only: a value outside [low, high] shows kPromptIntegerRange filled in and fails.
void DDV_MinMaxInt(CDataExchange& dx, int value, int low, int high, const std::string& caption = {});

// A decimal number with surrounding blanks and tabs, as the framework reads one: a sign, digits
// with an optional point and an optional exponent. A value of zero counts only when its text
// starts with the digit 0, so ".0", "-0" and an empty text are refused.
bool ParseReal(const std::string& text, double& value);
// "%.*g" with 15 significant digits: 0.1 shows as "0.1".
std::string FormatReal(double value);

// Check boxes, lists and radio groups (the group's first button's id).
void DDX_Check(CDataExchange& dx, int controlId, int& value);
void DDX_CBIndex(CDataExchange& dx, int controlId, int& index);
void DDX_Radio(CDataExchange& dx, int firstId, int& index);
// Plain text; a failed read cannot happen.
void DDX_Text(CDataExchange& dx, int controlId, std::string& value);
// kPromptMaxChars filled in.
std::string MaxCharsText(int limit);
// Loading limits typing to `limit` characters; saving refuses a longer text with
// kPromptMaxChars filled in.
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int limit,
                  const std::string& caption = {});
// A number (ParseReal); a failed read shows kPromptReal and fails.
void DDX_Text(CDataExchange& dx, int controlId, double& value, const std::string& caption = {});

}  // namespace ui
