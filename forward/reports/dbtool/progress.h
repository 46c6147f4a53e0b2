#pragma once
// The progress window of export and import, as a model: caption, range, step, position, text and
// the cancel flag. A window, when the program has one, watches it; without a display nothing is
// shown. StepIt and CheckCancel let the program's pending events run first.
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace fwd {

class CCancelProgressDlg;

// The window that shows a progress dialog while it lives.
class ProgressView {
  public:
    virtual ~ProgressView() = default;
    // Shows the dialog's text and position.
    virtual void Update(const CCancelProgressDlg& dialog) = 0;
};

class CCancelProgressDlg {
  public:
    explicit CCancelProgressDlg(int caption_id = 0) : caption_id_(caption_id ? caption_id : 115) {}

    // Set once by the program: runs pending window events (the Cancel button among them).
    static void SetEventPump(std::function<void(CCancelProgressDlg&)> pump);
    // Set once by a program with windows: the dialog's window, made by Create. Empty: none.
    static void SetViewFactory(std::function<std::unique_ptr<ProgressView>(CCancelProgressDlg&)> make);

    int Create();
    void SetText(std::string text) { text_ = std::move(text); }
    void SetRange(int low, int high) {
        low_ = low;
        high_ = high;
        position_ = low;
    }
    int SetStep(int step) { return std::exchange(step_, step); }
    // The previous position; past the high end the bar starts again at its low end.
    int StepIt();
    // The cancel flag, cleared as it is read.
    bool CheckCancel();
    // What the Cancel button does.
    void Cancel() { cancel_ = true; }

    const std::string& Text() const { return text_; }
    int Position() const { return position_; }
    int Low() const { return low_; }
    int High() const { return high_; }
    int CaptionId() const { return caption_id_; }

  private:
    void Pump();

    int caption_id_;
    int low_ = 0, high_ = 100, step_ = 10, position_ = 0;
    bool cancel_ = false;
    std::string text_;
    std::unique_ptr<ProgressView> view_;
};

}  // namespace fwd
