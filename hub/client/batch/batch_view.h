#pragma once
// The batch window without a toolkit: the open batch's transactions as rows of nine texts with a
// status image, the Show filter and the select criteria, the four labels, the buttons, sorting,
// and the commands New, Open, Delete, Settle, Select, Totals and Print. The wx view mirrors the
// rows and labels; tests drive the model directly.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/types.h"
#include "printer/page_device.h"
#include "report/print_report.h"
#include "batch/batch_dialogs.h"
#include "ui/print_setup.h"

namespace orlen {

class CAuthDoc;
class CBatch;
class CStoredItem;
class CTransaction;
class CWorkStation;

namespace batchwin {

inline constexpr int kBatchColumns = 9;
enum : int {
    kColAccount = 0, kColExpiry, kColAmount, kColCard, kColType, kColInvoice, kColCustomer,
    kColAuthCode, kColAddenda,
};
struct ColumnSpec {
    int width;
    bool right;
    unsigned title;
};
inline constexpr ColumnSpec kBatchColumnSpecs[kBatchColumns] = {
    {128, false, 1900}, {60, true, 1904}, {64, true, 1905}, {42, false, 1901}, {42, false, 1902},
    {64, false, 1908}, {64, false, 1909}, {64, true, 1906}, {200, false, 1907}};

// The Show combo's entries in their sorted order with the filter each sets.
struct ShowEntry {
    const char* text;
    int filter;
};
inline constexpr ShowEntry kShowEntries[3] = {{"All", 0}, {"Pending Only", 2}, {"Submitted Only", 1}};

struct BatchRow {
    CTransaction* transaction = nullptr;  // the batch's
    int image = 0;                        // the status
    std::array<std::string, kBatchColumns> texts;
};

// Control ids of the labels and buttons.
enum : int {
    kLabelStatus = 1146, kLabelSettle = 1051, kLabelItems = 1147, kLabelCounts = 1049,
    kButtonPrint = 1010, kButtonOpen = 1011, kButtonTotals = 1012, kButtonSelect = 1013,
    kButtonNew = 1007, kButtonDelete = 1008, kButtonSettle = 1009,
    kCmdRunQueued = 1006,
};

// What the model asks of its window and of the program.
class BatchViewHost {
  public:
    virtual ~BatchViewHost() = default;
    virtual void Repaint() {}
    virtual void SetFrameTitle(const std::string& /*title*/) {}
    // An OK box with a caption; an error box when the caption is empty.
    virtual void MessageBox(const std::string& /*text*/, const std::string& /*caption*/) {}
    virtual bool SettleAllowed() { return true; }
    virtual int RunSettleDialog(CSettleBatchDlg& /*dialog*/) { return kIdOk; }
    virtual bool RunReportChoice(CReportChoiceDlg& /*dialog*/) { return false; }
    virtual bool RunSelectTransactions(CSelectTransactionsDlg& /*dialog*/) { return false; }
    // The document's Totals command.
    virtual void ShowTotals() {}
    // The print dialog on the setup (false: Cancel); the device of the chosen printer (null:
    // none could be made); the pages of a preview.
    virtual bool AskPrint(ui::PrintSetup& /*setup*/) { return true; }
    virtual std::unique_ptr<printer::PageDevice> OpenPrinter(const std::string& name) {
        return printer::open_page_device(name);
    }
    virtual void ShowPreview(ui::PrintPreview /*preview*/) {}
    // A transaction download from the hub; false when it could not connect.
    virtual bool StartTransactionDownload() { return false; }
};

}  // namespace batchwin

// The application's one find-criteria record (112 bytes), shared with the transaction search.
Byte* ClientFindCriteria();

class CBatchView {
  public:
    CBatchView(CAuthDoc* document, batchwin::BatchViewHost* host);
    ~CBatchView();
    CBatchView(const CBatchView&) = delete;
    CBatchView& operator=(const CBatchView&) = delete;

    // First show: registers with the document, takes its batch, fills the list.
    void OnInitialUpdate();
    // Closing: unregisters and forgets the rows.
    void OnClose();

    void Refill();
    void AddRow(CTransaction* transaction);
    // True when the transaction is deleted or its row was rewritten; false when it is not listed.
    bool UpdateRow(CTransaction* transaction);
    void SelectTransaction(const CTransaction* transaction);
    void OpenTransaction(const CTransaction* transaction);
    void SuspendRedraw() { suspended_ = true; }
    void ResumeRedraw();
    void UpdateLabels();
    void UpdateButtons();
    // The batch's counts changed: labels and buttons again, and the window redrawn.
    void RefreshLabels() {
        UpdateLabels();
        UpdateButtons();
        if (host_ && !suspended_) host_->Repaint();
    }
    void UpdateTitle();
    CTransaction* GetSelectedTransaction() const;

    // Commands and notifications.
    void OnShowChanged(int comboIndex);
    void OnColumnClick(int column);
    void OnRowClick(int row);
    void OnRowDoubleClick(int row);
    void OnOpen();
    void OnNew();
    void OnDelete();
    void OnSettle();
    void OnSelect();
    void OnTotals();
    void OnRefresh();
    // The agencies' queued authorizations, each run once over a serial line made for the call.
    void OnRunQueued();
    // True when printing goes on: a report was chosen.
    bool OnPreparePrinting();
    // Print or Print Preview: the report chosen, its pages on the printer's device or shown.
    void OnFilePrint(bool preview);
    // Typed into the form once the document declined it.
    void OnChar(unsigned char c);
    void DeleteSelected();

    // One page of the chosen report in `area` (device units) with lines `lineHeight` high; false
    // when the page lies past the last row, then nothing is printed and printing ends.
    bool PrintPage(int page, ReportRect area, int lineHeight);
    // Page 1 holds 14 rows fewer than the page has lines, later pages 3 fewer.
    static std::int32_t FirstRowOfPage(int page, int pageLines) {
        return page <= 1 ? 0 : (pageLines - 14) + std::int32_t(page - 2) * (pageLines - 3);
    }
    static int RowsOnPage(int page, int pageLines) { return page <= 1 ? pageLines - 14 : pageLines - 3; }
    // The last page once known (0 until then), and the page of the card-type totals (0 none).
    int LastPage() const { return lastPage_; }

    // The transaction at the row cursor the report walks, after moving it on with `advance`.
    CTransaction* NextTransaction(int advance);
    std::int32_t rowCursor = 0;

    // State for the window and tests.
    CAuthDoc* Document() const { return document_; }
    CBatch* Batch() const { return batch_; }
    const std::vector<batchwin::BatchRow>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    int Filter() const { return filter_; }
    int ComboIndex() const { return comboIndex_; }
    const std::string& Label(int id) const;
    bool ButtonEnabled(int id) const;
    const std::string& Title() const { return title_; }
    int ReportKind() const { return reportKind_; }
    bool CardTypeTotals() const { return cardTypeTotals_; }
    void SetHost(batchwin::BatchViewHost* host) { host_ = host; }

  private:
    bool Passes(const CTransaction& t) const;
    void SetRowTexts(batchwin::BatchRow& row) const;
    void SelectRow(int row);
    // Where the page's rows start; past the last row there is no such page.
    std::int32_t FirstRow(int page, int lines) const;
    bool HasPage(int page, int lines) const;

    CAuthDoc* document_;
    batchwin::BatchViewHost* host_;
    CBatch* batch_ = nullptr;
    CWorkStation* station_ = nullptr;
    std::vector<batchwin::BatchRow> rows_;
    int selected_ = -1;
    int filter_ = 0, comboIndex_ = 0;
    bool suspended_ = false;
    bool registered_ = false;
    std::string labels_[4];
    bool openEnabled_ = false, newEnabled_ = true, settleEnabled_ = true;
    std::string title_;
    int reportKind_ = 0;
    bool cardTypeTotals_ = false;
    int lastPage_ = 0, totalsPage_ = 0, printedPage_ = 0;
};

// The batch window and totals window registered for a document (null: none open).
CBatchView* RegisteredBatchView(const CAuthDoc* document);
class CBatchTotalsView;
CBatchTotalsView* RegisteredTotalsView(const CAuthDoc* document);
void RegisterTotalsView(const CAuthDoc* document, CBatchTotalsView* view);
// A transaction of a listed batch changed: its row is rewritten or added and the totals redone.
void OnBatchTransactionChanged(CStoredItem* item, std::uint32_t userData);

}  // namespace orlen
