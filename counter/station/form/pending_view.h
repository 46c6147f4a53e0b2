#pragma once
// The main view until the transaction form takes its place: a status log, the screen keys it is
// given, no transaction pages.
#include <functional>
#include <memory>

#include "common/records.h"
#include "common/screen_templates.h"
#include "installments/installment_pages.h"
#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "review/batch_review.h"
#include "review/trans_lookup.h"
#include "shell/station_view.h"

namespace station {

inline constexpr int kFindSettledCommand = 31802, kBatchReviewCommand = 31890,
                     kCheckOutPickCommand = 31891;

class PendingView : public CZOVgui32View {
  public:
    void AddMessage(const std::string& text) override;
    void ClearMessages() override { log_.clear(); }
    int OnEngineProgress(const std::string& text) override;
    int CurrentListKind() const override { return currentListKind; }
    bool HasPages(int) const override { return false; }
    bool LineItemSwitchesOn() const override { return false; }
    int LineItemCount() const override { return 0; }
    std::string GetLineItemRecord(int) const override { return {}; }
    ScreenKeys CurrentScreenKeys() const override { return keys_; }
    void SetScreenKeys(const ScreenKeys& keys, int previousTaxInclusive) override;
    void ShowAddressFields(bool) override {}
    void ClearCurrentPage() override {}
    void RefreshCurrentList() override {}
    void Repaint() override {}
    void ResetDataPaths() override {}
    void SetRefreshFlag() override { ++refreshes_; }
    void SetReceiptMessage(const std::string& text) override { receiptMessage_ = text; }
    void SetReceiptCount(int count) override { receiptCount_ = count; }
    void SetVatRates(const std::vector<std::string>& rates) override { vatRates_ = rates; }
    std::vector<std::string> VatRates() const override { return vatRates_; }
    std::string GetFieldLabel(int) const override { return {}; }
    std::string GetTransactionName(int) const override { return {}; }
    int GetFixedHelpId(int) const override { return 17207; }
    void ShowHelpLines(const std::vector<std::string>& lines) override {
        helpLines_ = lines;
        if (onLogChanged) onLogChanged();
    }
    bool HelpPaneVisible() const override { return !helpLines_.empty(); }
    std::string DataDirectory() const override { return {}; }
    std::string OffLineGroupInputPath() const override { return {}; }
    CPageSet* GetPageSet(int listKind) const override;
    // The set while its data directory is known, with the main frame's modes and the screen
    // keys copied in; else message 11941 and null.
    CDataFileSet* GetDataFileSet() override;
    // Recorded, and shown in the batch review with criteria taken from it.
    void OpenBatchReview(const CListTransaction& picked) override;
    bool OffLineMode() const override { return offLineMode; }
    // Opened from the program folder on first use, unless OpenPurchaseDatabase came first.
    CPurchaseDatabase* PurchaseDatabase() override;
    LineItemList* LineItems() override { return &lineItems; }
    void OpenPurchaseDatabase(const std::string& path);
    LineItemList lineItems;
    CInstallmentsForm* InstallmentsForm() override { return installments.get(); }
    void SaveInstallmentFile() override {
        if (installments) installments->SaveInstallmentFile();
    }
    void SetInstallmentFileName() override {
        if (installments) installments->SetInstallmentFileName();
    }

    // Until the transaction form builds them: the credit, debit and check-guarantee page sets
    // (empty: no pages of that kind) and the data-file set (empty in the program).
    std::unique_ptr<CPageSet> pageSets[3];
    CDataFileSet dataFileSet;
    std::vector<CListTransaction> pickedTransactions;
    bool offLineMode = false;
    int currentListKind = -1;  // no lists until the transaction form shows them
    // The installments form, made with the screens.
    std::unique_ptr<CInstallmentsForm> installments;

    // The status window's clock tick: posts message 1124 in minutes 0 and 1 of each hour,
    // except at a multi-user client station.
    void ClockTick(int minute, bool multiUserClient, const std::function<void()>& post1124);

    const std::string& Log() const { return log_; }
    const std::vector<std::string>& HelpLines() const { return helpLines_; }
    int SetScreenKeysCalls() const { return setScreenKeysCalls_; }
    int LastPreviousTaxInclusive() const { return lastPreviousTaxInclusive_; }
    const std::string& ReceiptMessage() const { return receiptMessage_; }
    int ReceiptCount() const { return receiptCount_; }
    int Refreshes() const { return refreshes_; }

    // Tells the window that shows the log and the help pane to redraw them.
    std::function<void()> onLogChanged;

    // The settled-transaction search (31802) and the batch review in normal (31890) or
    // check-out pick mode (31891): the view keeps one of each for its life and shows it.
    bool ViewCommandEnabled(int commandId) const;
    void OnViewCommand(int commandId);
    // The view became active: both windows are hidden.
    void OnActivateView();
    std::unique_ptr<CTransLookupDlg> lookup;
    std::unique_ptr<CBatchReviewDlg> review;
    // Tells the windows which of the two was shown (the command id).
    std::function<void(int commandId)> onReviewShown;

  private:
    std::string log_;
    ScreenKeys keys_{'-', '-', '-', '-'};
    int setScreenKeysCalls_ = 0;
    int lastPreviousTaxInclusive_ = 0;
    std::string receiptMessage_;
    int receiptCount_ = 1;
    std::vector<std::string> vatRates_{"0.00"};
    std::vector<std::string> helpLines_;
    int refreshes_ = 0;
    CPurchaseDatabase purchase_;
    bool purchaseOpenTried_ = false;
};

}  // namespace station
