#pragma once
// What the station's shell asks of its main view (the transaction form). The transaction form
// implements it; until then the pending view stands in.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace station {

class CPageSet;
class CPurchaseDatabase;
struct LineItemList;
class CInstallmentsForm;
struct CDataFileSet;
struct CListTransaction;
struct CTransRecord;

// Industry, credit, debit and check-guarantee processor keys; '-' when not known.
using ScreenKeys = std::array<char, 4>;

class CZOVgui32View {
  public:
    virtual ~CZOVgui32View() = default;

    // The status window's message log.
    virtual void AddMessage(const std::string& text) = 0;
    virtual void ClearMessages() = 0;
    // The engine's progress callback: empties the log, shows the text; -1.
    virtual int OnEngineProgress(const std::string& text) = 0;

    // 0 credit, 1 debit, 2 check guarantee, 3 installments, -1 none.
    virtual int CurrentListKind() const = 0;
    // Whether the view has pages for credit, debit and check guarantee.
    virtual bool HasPages(int listKind) const = 0;
    // The two purchase-card switches (the screens allow line items, the request being sent
    // carries them), both on.
    virtual bool LineItemSwitchesOn() const = 0;
    // The line-item flag: the screens allow line items, so stored transactions' items are read.
    virtual bool LineItemFlag() const { return false; }
    virtual int LineItemCount() const = 0;
    // The record line of line item n, ending in a line break; empty past the last.
    virtual std::string GetLineItemRecord(int n) const = 0;

    virtual ScreenKeys CurrentScreenKeys() const = 0;
    virtual void SetScreenKeys(const ScreenKeys& keys, int previousTaxInclusive) = 0;
    virtual void ShowAddressFields(bool show) = 0;
    virtual void ClearCurrentPage() = 0;
    virtual void RefreshCurrentList() = 0;
    virtual void Repaint() = 0;
    virtual void ResetDataPaths() = 0;
    virtual void SetRefreshFlag() = 0;

    // Settings that the profile hands to the view.
    virtual void SetReceiptMessage(const std::string& text) = 0;
    virtual void SetReceiptCount(int count) = 0;
    virtual void SetVatRates(const std::vector<std::string>& rates) = 0;
    virtual std::vector<std::string> VatRates() const = 0;

    // Help of the run-time controls of the current page.
    virtual std::string GetFieldLabel(int controlId) const = 0;
    virtual std::string GetTransactionName(int buttonId) const = 0;
    virtual int GetFixedHelpId(int controlId) const = 0;
    // User message 1227: the help pane shows the long text of the help id (32222 empties it).
    virtual void ShowHelpLines(const std::vector<std::string>& lines) = 0;
    virtual bool HelpPaneVisible() const = 0;

    // The data directory (ending in a separator) and the off-line group input file; empty
    // while the engine has not named them.
    virtual std::string DataDirectory() const = 0;
    virtual std::string OffLineGroupInputPath() const = 0;

    // The page set of a list kind (0 credit, 1 debit, 2 check guarantee); null when the station
    // does not offer that payment kind.
    virtual CPageSet* GetPageSet(int listKind) const = 0;
    // The data-file set filled from the view's state; null (after telling the user) when the
    // directories are not known.
    virtual CDataFileSet* GetDataFileSet() = 0;
    // A transaction picked in a list opens in the batch review.
    virtual void OpenBatchReview(const CListTransaction& picked) = 0;
    virtual bool OffLineMode() const = 0;

    // The batch review's uses of the view. The transaction form answers them; until then they
    // do nothing.
    // The record of the transaction on the current page; null when there is none.
    virtual const CTransRecord* GetCurrentRecord() { return nullptr; }
    // Opens a picked transaction in the form: 1 as it is, 2 a copy (record or null), 3 its
    // follow-up or check-out.
    virtual void ShowTransactionPage(int mode, CListTransaction* picked, CTransRecord* record) {
        (void)mode, (void)picked, (void)record;
    }
    virtual void PrintReceipt(const CTransRecord& record) { (void)record; }
    virtual void RedrawStatusWindow() {}
    // Copies and reprints show accounts with their last four digits masked.
    virtual bool MaskAccounts() const { return true; }
    // User message 1233: the focus goes back to the current page.
    virtual void FocusCurrentPage() {}
    // The main frame's dialogs (a view that has no such pages keeps the defaults).
    // The transaction pages of a list kind that may be locked by a password: name and key.
    virtual std::vector<std::pair<std::string, std::string>> ProtectablePages(int listKind) const {
        (void)listKind;
        return {};
    }
    // Prints a text file on the report printer as the job "REPORT"; the view tells the user
    // what failed.
    virtual void PrintReport(const std::string& path) { (void)path; }
    // The status window's caption: the current merchant or the current record.
    virtual void UpdateStatusCaption() {}
    // The card types the engine supports, each letter with the last four characters of the
    // engine's answer for it; false (after the view told the user) when the query failed.
    virtual bool QueryCardTypes(std::vector<std::pair<char, std::string>>& types) {
        types.clear();
        return false;
    }
    // The customer file the transaction form's customer lists read; empty while the data
    // directory is not known.
    virtual std::string CustomerFilePath() const {
        const std::string dir = DataDirectory();
        return dir.empty() ? std::string() : dir + "customer.txt";
    }
    // The customer and clerk lists of the form read their sources again.
    virtual void RefreshCustomerCombos() {}
    virtual void RefreshClerkCombos() {}
    // The receipt page's flag (the receipt message and count have their own setters above).
    virtual void SetReceiptFlag(bool flag) { (void)flag; }
    // The line-item total option: purchase-card pages take their amounts from the line items.
    virtual void SetLineItemTotal(bool on) { (void)on; }
    virtual bool LineItemTotal() const { return false; }
    // The purchase-card detail: the purchase database (null: none, the lists stay empty) and the
    // line-item list the line-item dialogs fill (null: nothing to fill).
    virtual CPurchaseDatabase* PurchaseDatabase() { return nullptr; }
    virtual LineItemList* LineItems() { return nullptr; }
    // The installments form (its pages, the installments list and the record buffer); null while
    // the view has none.
    virtual CInstallmentsForm* InstallmentsForm() { return nullptr; }
    // The installment file: the list saved to it, and its name set anew from the frame's modes
    // (the list is then read from the file). Nothing while the view has no installments form.
    virtual void SaveInstallmentFile() {}
    virtual void SetInstallmentFileName() {}
    // The serial card reader's data of one swipe.
    virtual void OnSwipeData(const std::string& raw) { (void)raw; }
};

}  // namespace station
