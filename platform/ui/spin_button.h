#pragma once
// A spin button without a toolkit: a range, a position that wraps past either end, and a buddy
// box that the spin writes its number into after every step. The window's arrows and the arrow
// keys call Step; a page points the spin at the box that has the focus.
#include <string>

#include "ui/field_exchange.h"

namespace ui {

class SpinButton {
  public:
    void SetRange(int low, int high) {
        low_ = low;
        high_ = high;
    }
    int Low() const { return low_; }
    int High() const { return high_; }
    void SetBuddy(CEditText* buddy, int buddyId) {
        buddy_ = buddy;
        buddyId_ = buddyId;
    }
    int BuddyId() const { return buddyId_; }
    // Starts from the buddy's number (a text that is no number counts as the low end), moves by
    // delta with wrapping, and writes the new number into the buddy.
    int Step(int delta) {
        long long value = low_;
        if (buddy_ != nullptr && !ParseInteger(buddy_->GetWindowText(), value)) value = low_;
        const long long span = (long long)high_ - low_ + 1;
        long long next = value + delta - low_;
        next = ((next % span) + span) % span + low_;
        if (buddy_ != nullptr) buddy_->SetWindowText(std::to_string(next));
        return int(next);
    }

  private:
    int low_ = 0, high_ = 100;
    CEditText* buddy_ = nullptr;
    int buddyId_ = 0;
};

}  // namespace ui
