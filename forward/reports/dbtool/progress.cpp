#include "dbtool/progress.h"

#include <utility>

namespace fwd {
namespace {
std::function<void(CCancelProgressDlg&)>& EventPump() {
    static std::function<void(CCancelProgressDlg&)> pump;
    return pump;
}
std::function<std::unique_ptr<ProgressView>(CCancelProgressDlg&)>& ViewFactory() {
    static std::function<std::unique_ptr<ProgressView>(CCancelProgressDlg&)> make;
    return make;
}
}  // namespace

void CCancelProgressDlg::SetViewFactory(
    std::function<std::unique_ptr<ProgressView>(CCancelProgressDlg&)> make) {
    ViewFactory() = std::move(make);
}

int CCancelProgressDlg::Create() {
    if (ViewFactory() && !view_) view_ = ViewFactory()(*this);
    return 1;
}

void CCancelProgressDlg::SetEventPump(std::function<void(CCancelProgressDlg&)> pump) {
    EventPump() = std::move(pump);
}

void CCancelProgressDlg::Pump() {
    if (view_) view_->Update(*this);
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
