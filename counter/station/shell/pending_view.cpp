#include "shell/pending_view.h"

#include "shell/station_strings.h"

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

CPageSet* PendingView::GetPageSet(int listKind) const {
    return listKind >= 0 && listKind < 3 ? pageSets[listKind].get() : nullptr;
}

CDataFileSet* PendingView::GetDataFileSet() {
    constexpr unsigned kDirectoriesUnknown = 11941;
    if (dataFileSet.m_strDataDir.empty()) {
        ShowMessage(kDirectoriesUnknown);
        return nullptr;
    }
    return &dataFileSet;
}

void PendingView::ClockTick(int minute, bool multiUserClient,
                            const std::function<void()>& post1124) {
    if ((minute == 0 || minute == 1) && !multiUserClient && post1124) post1124();
}

}  // namespace station
