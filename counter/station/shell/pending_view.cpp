#include "shell/pending_view.h"

namespace station {

void PendingView::AddMessage(const std::string& text) {
    if (!log_.empty() && log_.back() != '\n') log_ += '\n';
    log_ += text;
    if (onLogChanged) onLogChanged();
}

int PendingView::OnEngineProgress(const std::string& text) {
    log_.clear();
    AddMessage(text);
    return -1;
}

void PendingView::SetScreenKeys(const ScreenKeys& keys, int previousTaxInclusive) {
    keys_ = keys;
    ++setScreenKeysCalls_;
    lastPreviousTaxInclusive_ = previousTaxInclusive;
}

void PendingView::ClockTick(int minute, bool multiUserClient,
                            const std::function<void()>& post1124) {
    if ((minute == 0 || minute == 1) && !multiUserClient && post1124) post1124();
}

}  // namespace station
