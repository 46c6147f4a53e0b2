#include "dbtool/progress.h"

#include <utility>

namespace fwd {
namespace {
std::function<void(CCancelProgressDlg&)>& EventPump() {
    static std::function<void(CCancelProgressDlg&)> pump;
    return pump;
}
}  // namespace

void CCancelProgressDlg::SetEventPump(std::function<void(CCancelProgressDlg&)> pump) {
    EventPump() = std::move(pump);
}

void CCancelProgressDlg::Pump() {
    if (EventPump()) EventPump()(*this);
}

int CCancelProgressDlg::StepIt() {
    Pump();
    const int previous = position_;
    position_ += step_;
    if (position_ > high_) position_ = low_;
    return previous;
}

bool CCancelProgressDlg::CheckCancel() {
    Pump();
    return std::exchange(cancel_, false);
}

}  // namespace fwd
