#include "form/pending_view.h"

#include "shell/main_frame.h"
#include "shell/station_app.h"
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
    dataFileSet.m_nListKind = CurrentListKind();
    if (const CZOVgui32App* app = TheApp(); app && app->MainFrame()) {
        const CMainFrame& frame = *app->MainFrame();
        dataFileSet.m_bTrainingMode = frame.Settings().m_bTrainingMode;
        dataFileSet.m_bOffLineMode = frame.Settings().m_bOffLineMode;
        dataFileSet.m_bMultiUser = frame.Settings().m_bMultiUser;
    }
    dataFileSet.m_cIndustryKey = keys_[0], dataFileSet.m_cCreditKey = keys_[1];
    dataFileSet.m_cDebitKey = keys_[2], dataFileSet.m_cCheckKey = keys_[3];
    return &dataFileSet;
}

void PendingView::ClockTick(int minute, bool multiUserClient,
                            const std::function<void()>& post1124) {
    if ((minute == 0 || minute == 1) && !multiUserClient && post1124) post1124();
}

bool PendingView::ViewCommandEnabled(int commandId) const {
    if (commandId == kFindSettledCommand) return CurrentListKind() == 0;
    return commandId == kBatchReviewCommand || commandId == kCheckOutPickCommand;
}

void PendingView::OnViewCommand(int commandId) {
    if (!ViewCommandEnabled(commandId)) return;
    if (commandId == kFindSettledCommand) {
        if (!lookup) lookup = std::make_unique<CTransLookupDlg>(this);
        if (lookup->ShowLookup(true) && onReviewShown) onReviewShown(commandId);
        return;
    }
    if (!review) review = std::make_unique<CBatchReviewDlg>(this);
    dataFileSet.m_nCheckOut = commandId == kCheckOutPickCommand ? 1 : 0;
    if (review->ShowReview(true) && onReviewShown) onReviewShown(commandId);
}

void PendingView::OpenBatchReview(const CListTransaction& picked) {
    pickedTransactions.push_back(picked);
    if (!review) review = std::make_unique<CBatchReviewDlg>(this);
    dataFileSet.m_nCheckOut = 0;
    if (review->ShowReview(true, &pickedTransactions.back()) && onReviewShown)
        onReviewShown(kBatchReviewCommand);
}

void PendingView::OnActivateView() {
    if (lookup) lookup->ShowLookup(false);
    if (review) review->ShowReview(false);
}

CPurchaseDatabase* PendingView::PurchaseDatabase() {
    if (!purchaseOpenTried_) OpenPurchaseDatabase(PurchaseDatabasePath());
    return &purchase_;
}

void PendingView::OpenPurchaseDatabase(const std::string& path) {
    purchaseOpenTried_ = true;
    purchase_.Open(path);
}

}  // namespace station
