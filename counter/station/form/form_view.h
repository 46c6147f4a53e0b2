#pragma once
// The transaction form: the station's main view. It asks the engine for its data directories,
// card types and receipt header, keeps the status window, and answers what the shell asks of a
// view; members later parts of the form build are answered as the pending view does.
#include <string>
#include <vector>

#include "common/card_swipe.h"
#include "common/records.h"
#include "common/run_time_controls.h"
#include "common/trans_list.h"
#include "form/card_swipe_input.h"
#include "form/form_keys.h"
#include "form/mnemonics.h"
#include "form/pending_view.h"
#include "form/status_window.h"
#include "form/submission.h"
#include "form/trans_entry_dlg.h"
#include "form/transaction_screens.h"
#include "shell/station_settings.h"

namespace station {

class StationUi;

inline constexpr unsigned kQueryRunning = 12120, kQueryDone = 11842, kQueryRefused = 12121,
                          kDataPathsUnknown = 11941;
inline constexpr int kQueryAnswerSize = 255;
inline constexpr int kTransListIds[3] = {6400, 6401, 6402};
inline constexpr int kHelpListId = 6404, kHelpButtonId = 6411, kListButtonId = 6412;
inline constexpr const char* kCardLettersAsked = "VMAS12345";
inline constexpr int kFirstFieldId = 3200, kFirstButtonId = 3000, kTabCommandBase = 30000,
                     kTabCommandLast = 30099, kFrameAcceleratorResource = 10;
inline constexpr unsigned kFormTitleBase = 13003, kPickReferenceCaption = 11735,
                          kTrainingLine = 11208, kGroupOnLine = 11210, kGroupOffLine = 11211,
                          kMultiUserLine = 11212, kLockedLine = 11213, kPasswordSection = 11620,
                          kInstallmentTab0 = 13455, kInstallmentTab1 = 13456;

class TransactionFormView : public PendingView {
  public:
    explicit TransactionFormView(StationUi* ui = nullptr) : ui_(ui) {
        m_status.onChanged = [this] {
            if (onLogChanged) onLogChanged();
        };
        // The sale just stored is the newest record of its list.
        m_submission.lastStored = [this](int listKind) {
            if (listKind < 0 || listKind > 2) return std::pair<std::string, std::string>{};
            const CTransListCtrl& list = m_transLists[listKind];
            return std::pair<std::string, std::string>{list.m_strLastRequest, list.m_strLastAnswer};
        };
        // The customer drop-downs read the customer file at every refill.
        loadCustomerList = [this](int& count) {
            std::string list;
            count = 0;
            // Before the engine named the data directory there is no customer file to read.
            if (m_lookups.customerPath.empty() && DataDirectory().empty()) return list;
            if (OpenCustomerFile()) list = GetCustomerList();
            CloseCustomerFile();
            count = m_lookups.count;
            return list;
        };
    }
    TransactionFormView(const TransactionFormView&) = delete;
    TransactionFormView& operator=(const TransactionFormView&) = delete;
    // The status window's message log.
    const std::string& StatusLog() const { return m_status.m_strLog; }

    // The engine's setting queries.
    bool QueryDataDirectories();
    bool QueryBatchLetters();
    bool QueryCardTypes(std::string& letters, std::vector<std::string>& names);
    bool QueryCardTypes(std::vector<std::pair<char, std::string>>& types) override;
    bool LoadReceiptHeader(CTransRecord& record);
    CDataFileSet* GetDataFileSet() override;
    // The receipt header is asked first when it is not complete.
    CTransRecord* GetCurrentRecord() override;
    void ResetDataPaths() override;
    std::string DataDirectory() const override { return m_dataFiles.m_strDataDir; }

    // The status window.
    void AddMessage(const std::string& text) override { m_status.AddMessage(text); }
    void ClearMessages() override { m_status.ClearMessages(); }
    int OnEngineProgress(const std::string& text) override;

    // Screens built from the four screen keys.
    ScreenKeys CurrentScreenKeys() const override { return m_keys; }
    void SetScreenKeys(const ScreenKeys& keys, int previousTaxInclusive) override;
    bool BuildTransactionScreens();
    void DestroyTransactionScreens();
    CPageSet* GetPageSet(int listKind) const override;
    bool HasPages(int listKind) const override;
    int CurrentListKind() const override { return m_nListKind; }
    void ClearCurrentPage() override;
    void ShowAddressFields(bool show) override;
    // The page window of a page (pages of one layout share it); null when it has none.
    CTransEntryDlg* PageDialog(const CTransactionDef* page) const;
    void RefreshClerkCombos(int listKind);
    void RefreshVatCombos(int listKind);
    void RefreshCustomerCombos(int listKind);
    // Those of every list kind.
    void RefreshClerkCombos() override;
    void RefreshCustomerCombos() override;
    // Help look-ups of the current list kind's shown pages.
    std::string GetFieldCodeForControl(int controlId) const;
    std::string GetTransactionCodeForButton(int buttonId) const;
    int GetFixedHelpId(int controlId) const override;
    // The help texts know a run-time control by its field code, a tab by its transaction code.
    std::string GetFieldLabel(int controlId) const override {
        return GetFieldCodeForControl(controlId);
    }
    std::string GetTransactionName(int buttonId) const override {
        return GetTransactionCodeForButton(buttonId);
    }

    // The form's spine: list kinds, tabs, Clear and the list and help toggles.
    void OnInitialUpdate();
    void SelectListKind(int listKind);
    // The tab control of the current list kind selected another tab.
    void OnTabSelChange(int newTab);
    void OnInstallmentTabSelChange(int newTab);
    void OnClear();
    void OnShowList();
    void OnShowHelp();
    void OnDestroy();

    // Mnemonics and accelerators of the transaction tabs.
    void AssignButtonMnemonics(const std::vector<TransactionTemplate>& templates,
                               std::string& letters, std::map<std::string, std::string>& tabTexts);
    void BuildPageAccelerators(int listKind, const std::string& letters);
    void InstallPageAccelerators(int listKind, const std::string& letters);
    void InstallInstallmentAccelerators(int listKind, const std::string& letters);
    static bool HandAcceleratorToChild(ui::Window* window, CPageAccelerators* accelerators);
    void HandAcceleratorToFixedControls(int listKind);
    int OnTransactionAccelerator(int commandId);

    // Navigation and status lines.
    void UpdateModeLines();
    void UpdateStatusCaption() override;
    void SetFormLocked(bool locked);
    void RedrawStatusWindow() override;
    void RedrawCurrentPage();
    FormTabControl* GetCurrentTabControl();
    CPageWindow* GetCurrentPageWindow();
    CTransactionDef* GetCurrentPage();
    bool SelectTab(int tab);
    void RebuildFocusOrder();
    bool CheckNamedPassword(const std::string& key, const std::string& featureName);

    ScreenKeys m_keys{'-', '-', '-', '-'};
    std::unique_ptr<CPageSet> m_pageSets[3];
    FormTabControl m_tabs[4] = {
        FormTabControl::WithId(kTabCredit), FormTabControl::WithId(kTabDebit),
        FormTabControl::WithId(kTabCheck), FormTabControl::WithId(kTabInstallments)};
    CRuntimeAccelTable m_accelerators[4];
    int m_nListKind = -1, m_nTab = -1;
    int m_nNextFieldId = kFirstFieldId, m_nNextButtonId = kFirstButtonId;
    bool m_bLineItemCapable = false, m_bBookToShipEnabled = false, m_bFormLocked = false;
    bool m_bScreensBuilt = false, m_bStatusCreated = false;
    int m_nInstallmentTab = 0;
    std::string m_strFormTitle;
    // The menus of the frame's bar (their titles give the fixed mnemonics) and the inventory
    // popup, made once.
    std::vector<std::string> menuBarTexts;
    std::vector<FormMenu> m_menus;
    std::vector<FormMenuItem> m_inventoryPopup;
    // Submit 6410, Clear 6409, help 6411, list 6412, and the lists: the current kind's list or
    // the help list box.
    struct FixedControl {
        bool visible = false, enabled = false;
    } m_submit, m_clear, m_helpButton, m_listButton, m_statusWindow, m_logo;
    bool m_bHelpListShown = false;
    // The missing receipt printer was told in a box this session; later sales say it in the
    // status bar.
    bool m_bNoPrinterTold = false;
    // Controls of the form that are no page's: they receive the accelerator object too.
    std::vector<ui::Window*> fixedControls;
    CPageAccelerators* m_pFixedAccelerators = nullptr;
    CFocusOrder m_focusOrder;
    // The keyboard commands of the frame other than tab selections.
    std::function<bool(int commandId)> onAcceleratorCommand;
    // Batch review's pick for a page that works on a stored transaction: the caption's id.
    std::function<void(unsigned caption)> onOpenBatchReview;
    // The page windows, one per layout, with their run-time descriptions.
    std::map<const CPageWindow*, std::unique_ptr<CTransEntryDlg>> m_pageDialogs;
    // The windows show the form again after its screens, list kind or tab changed.
    std::function<void()> onFormChanged;

    // The customer file's list text (quoted names) and its count; the look-up files read it.
    std::string m_strCustomerList;
    int m_nCustomerCount = 0;
    std::function<std::string(int& count)> loadCustomerList;

    CDataFileSet m_dataFiles;
    char m_cDataDrive = 0;
    CTransRecord m_record;
    std::string m_strCustomerFile;
    CStatusDlg m_status;

    // Submitting and what follows an answer.
    void OnSubmit();
    // Timer 1 flushes a swipe capture, timer 3 blinks the indicator while a request runs.
    void OnTimer(int timerId);
    void BlinkSubmitIndicator();
    void UpdateCmxField(const std::string& value);
    void PrintReceipt(const CTransRecord* record, bool reprint);
    void PrintReceipt(const CTransRecord& record) override { PrintReceipt(&record, false); }
    void PrintReport(const std::string& path) override;
    // Line items (list 6414).
    void SetupLineItemColumns(bool visa);
    int LineItemCount() const override { return static_cast<int>(m_lineItems.rows.size()); }
    bool LineItemFlag() const override { return m_bLineItemCapable; }
    bool LineItemSwitchesOn() const override {
        return m_bLineItemCapable && m_submission.carriesLineItems;
    }
    std::string GetLineItemRecord(int n) const override;
    void SendLineItems();
    void LoadLineItems(const std::vector<std::string>& lines, bool visa);
    // The line-item list on the screen in place of the credit transactions list, or off it.
    void ShowLineItems(bool show);
    // VAT rates.
    void SetVatRates(const std::vector<std::string>& rates) override;
    void UpdateVatRateText();
    // Look-up files.
    bool OpenCustomerFile();
    void CloseCustomerFile();
    std::string GetCustomerList();
    std::string FindCustomer(const std::string& id);
    bool OpenCountryFile();
    void CloseCountryFile();
    std::string GetCountryList();

    SubmissionState m_submission;
    mutable bool m_bLineItemsVisa = true;
    // The view's one line-item list, which the line-item dialogs fill.
    LineItemList& m_lineItems = lineItems;
    std::string m_strVatRateText;
    LookupFiles m_lookups;

    // Counter work: swipes, stored-transaction commands, keyboard moves, context help and the
    // Edit menu.
    bool FilterWedgeKey(const WedgeKey& key, bool flushCheck);
    void OnSwipeData(const std::string& raw) override;
    void OnDemoAccount();
    void DeliverSwipe(int fillMode);
    CCardTrackData m_cardData;
    CDriverLicenseData m_licenseData;
    std::uint64_t m_swipeTimer = 0;
    // Typed keys back into an edit on the screen; empty: into the page models.
    std::function<void(const WedgeFocus& edit, const std::string& text)> replayIntoEdit;

    // The transactions lists of list kinds 0-2 (6400 credit, 6401 debit, 6402 check guarantee)
    // and whether each is on the screen.
    CTransListCtrl m_transLists[3];
    FixedControl m_transListStates[3];
    FixedControl& m_creditList = m_transListStates[0];
    void SetupListColumns();
    // The current list kind's list reads its data files again (a transaction was stored).
    void RefreshCurrentList() override;
    bool m_bLineItemTotal = false;
    void SetLineItemTotal(bool on) override { m_bLineItemTotal = on; }
    bool LineItemTotal() const override { return m_bLineItemTotal; }
    // The Visa ('v') or MasterCard ('m') line-item dialog, run modally for the page (the window
    // layer's; none: nothing is run).
    std::function<void(CTransEntryDlg& page, char kind)> runLineItemDialog;

    using PendingView::OpenBatchReview;
    bool ViewCommandEnabled(int commandId) const;
    void OnViewCommand(int commandId);
    void OnFindTransaction();
    void OnBookToShip();
    void OnDeleteTransaction();
    void OnStopEditing();
    void OnSaveTransaction();
    void OnPrintReceipt();
    void OpenBatchReview(const CListTransaction* pick);
    void ShowTransactionPage(int mode, CListTransaction* picked, CTransRecord* record) override;
    CListTransaction* m_pPicked = nullptr;

    bool OnAcceleratorCommand(int commandId);
    void OnTransactionLookup();
    void OnActivateView();
    ui::LResult OnUserMessage(unsigned message, ui::Window* window);
    void ShowHelpLines(const std::vector<std::string>& lines) override;
    void OnContextHelp(int id);
    std::string TabTooltip(int listKind, int tab) const;
    bool EditCommandEnabled(int commandId) const;
    void OnEditCommand(int commandId);
    // The window with the focus as the form's keyboard moves left it; the screen follows.
    ui::Window* m_pFocus = nullptr;
    std::function<void(ui::Window* window)> onFocusWindow;
    // The current page's button with the screen's focus (account check, line items), 0 none.
    int m_nFocusedButtonId = 0;
    FormFixedWindow m_tabWindow{kClassTab, this, FormFixedWindow::kTabs};
    FormFixedWindow m_clearWindow{kClassButton, this, FormFixedWindow::kClear};
    FormFixedWindow m_submitWindow{kClassButton, this, FormFixedWindow::kSubmit};
    // The focused control and the clipboard as the Edit menu sees them; null: no such control.
    EditControls* m_pEditControls = nullptr;
    struct UndoTarget {
        int controlId = 0;
        const void* parent = nullptr;
    } m_undoTargets[4];
    bool m_bActivated = false;

  private:
    void OnWedgeTrack(const std::string& text, bool fresh);
    void FocusWindow(ui::Window* window);
    // Gives the focus to the page's focused field and moves the focus order to it.
    void FocusPageField(const CTransEntryDlg& dlg);
    // The page's run-time controls take the page window's enabled and shown states.
    void SyncPageControls();
    void MoveTab(bool next);
    void MoveField(bool next);
    void MoveUpDown(bool up);
    bool FocusInPage() const;
    bool ScrollPage(int code);
    bool OnEnterKey();

    // One "UI" question: the trimmed answer, or false after message 12121 (a bridge error is not
    // shown at a multi-user station, whose bridge has told the clerk). It goes under the frame's
    // modes unless modes are given.
    bool Ask(std::initializer_list<std::string> fields, std::string& answer,
             bool answerMayLackY = false, const EngineModes* modes = nullptr);
    bool MultiUser() const;
    StationUi* ui_;
};

}  // namespace station
