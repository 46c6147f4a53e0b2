#pragma once
// The loading progress window's bar and percentage text, without the window: the bar wraps to
// its low end after passing the high one, and the text is the share of the range the new
// position reached, taken modulo 100 unless it is exactly 100.
#include <string>

namespace orlen {

class PercentSteps {
  public:
    // High must be above low.
    void SetRange(int low, int high) {
        low_ = low;
        high_ = high;
        position_ = low;
    }
    void SetStep(int step) { step_ = step; }
    void SetPosition(int position) { position_ = position; }
    int Position() const { return position_; }

    // Advances the bar one step; the position before the step. `text` gets the new percentage
    // and `changed` tells whether it differs from the last one shown.
    int StepIt(std::string& text, bool& changed) {
        const int before = position_;
        const int reached = before + step_;
        int percent = (reached - low_) * 100 / (high_ - low_);
        if (percent != 100) percent %= 100;
        position_ = reached > high_ ? low_ + (reached - high_ - 1) : reached;
        text = std::to_string(percent) + "%";
        changed = text != shown_;
        shown_ = text;
        return before;
    }

  private:
    int low_ = 0, high_ = 100, step_ = 10, position_ = 0;
    std::string shown_ = " 0 %";
};

}  // namespace orlen
