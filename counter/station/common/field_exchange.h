#pragma once
// Dialog data exchange without a toolkit: a dialog hands its controls' texts through CEditText,
// and a field routine that refuses a value fails the exchange on that control.
#include <functional>
#include <string>

namespace station {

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

}  // namespace station
