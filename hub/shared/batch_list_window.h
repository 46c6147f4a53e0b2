#pragma once
// The batch list window of both programs without a toolkit: one row of twelve texts per batch,
// the show filter, the selection criteria, the count label, the buttons, sorting, column widths,
// Select Batches and the list print's page arithmetic. The batches themselves belong to the
// program's engine and are reached through BatchListSource, so the model sits below it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printer/page_device.h"
#include "shared/field_exchange.h"
#include "shared/sel_list_ctrl.h"
#include "ui/print_setup.h"

namespace orlen {

// The one record per program that Select Batches edits.
struct BatchSelectCriteria {
    double lowTotal = -999999.99, highTotal = 999999.99;
    double lowSettle = -999999.99, highSettle = 999999.99;
    std::uint32_t earliest = 0, latest = 2147483648u;
    std::uint16_t lowNumber = 0, highNumber = 9999;
    std::string who;  // at most 3 characters

    bool operator==(const BatchSelectCriteria&) const = default;
};
BatchSelectCriteria& ProgramBatchCriteria();

// What the window shows of a batch.
struct BatchFacts {
    std::string name, who, settleResponse;
    std::uint32_t openTime = 0;
    int number = 0, state = 0;
    std::int32_t pendingCount = 0, submittedCount = 0, totalCount = 0;
    double pendingAmount = 0, submittedAmount = 0, totalAmount = 0, settleValue = 0;
    std::int32_t workstationId = 0;
};

using ListedBatch = const void*;

// The program's batch list report for one page of the list print. Each part draws from the top
// of its rectangle (device units), moving it down, and answers whether more follows; an item
// takes the batch at the window's row cursor and moves the cursor on.
class BatchListReportPage {
  public:
    virtual ~BatchListReportPage() = default;
    virtual bool Header(int section, printer::PageRect& body, int lineHeight) = 0;
    virtual bool Item(printer::PageRect& body, int lineHeight) = 0;
    virtual void Footer(int page, printer::PageRect& rect, int lineHeight) = 0;
};

// The program's batches and what the window asks of them.
class BatchListSource {
  public:
    virtual ~BatchListSource() = default;
    // The window's first show opens the batch index (the client's list then asks the hub for
    // its batches); its end lets the list go again.
    virtual void OpenIndex() {}
    virtual void CloseIndex() {}
    virtual std::vector<ListedBatch> Batches() = 0;  // in list order
    virtual BatchFacts Facts(ListedBatch batch) = 0;
    virtual bool SameBatch(ListedBatch a, ListedBatch b) = 0;
    virtual bool SameContents(ListedBatch a, ListedBatch b) = 0;
    virtual bool Matches(ListedBatch batch, const BatchSelectCriteria& criteria) = 0;
    // An open batch has this batch's name.
    virtual bool IsOpen(ListedBatch batch) = 0;
    virtual bool CanSettle(ListedBatch batch) = 0;
    virtual bool ConfirmsDelete(ListedBatch batch) = 0;
    // The program's delete, open and settle; false when nothing was asked.
    virtual bool Delete(ListedBatch batch) = 0;
    virtual bool Open(ListedBatch batch) = 0;
    virtual void Settle(ListedBatch batch) = 0;
    // The hub build: the name of the workstation with that id, empty when there is none.
    virtual std::string WorkStationName(std::int32_t /*id*/) { return {}; }
    // OK (true) or Cancel.
    virtual bool Ask(const std::string& text) = 0;
    // An OK box; an error box without a caption.
    virtual void Tell(const std::string& text, const std::string& caption, bool warning) = 0;
    virtual void StepProgress() {}
    // The list print begins over that many rows (each printed row steps the progress), or ends.
    virtual void PrintProgress(bool /*printing*/, int /*rows*/) {}
    // The list print: the print dialog on the setup (false: Cancel), the device of the chosen
    // printer (null: none could be made) and a page's report drawing on that device.
    virtual bool AskPrint(ui::PrintSetup& /*setup*/) { return false; }
    virtual std::unique_ptr<printer::PageDevice> OpenPrinter(const std::string& /*name*/) { return nullptr; }
    virtual std::unique_ptr<BatchListReportPage> MakeListReport(printer::PageDevice& /*device*/) {
        return nullptr;
    }
};

inline constexpr int kBatchListColumns = 12;
enum : int { kBatchListOpenImage = 6 };
enum : int {
    kListButtonPrint = 1010, kListButtonOpen = 1011, kListButtonDelete = 1008,
    kListButtonSelect = 1013, kListButtonSettle = 1009,
};

struct BatchListRow {
    ListedBatch batch = nullptr;
    int image = 0;
    std::array<std::string, kBatchListColumns> texts;
};

class CBatchListDialog {
  public:
    static constexpr int kIdd = 130;
    // The hub build has its own combo, fill test, open image and column 2.
    CBatchListDialog(BatchListSource& source, bool hubBuild);

    // First show: the index opened, the rows filled. Destruction: the index let go.
    void OnInitDialog();
    void OnDestroy();

    // The combo's entries in their sorted order.
    std::vector<std::string> ComboEntries() const;
    // The widths of the column titles set the columns' first widths.
    void InitColumns(const std::function<int(const std::string&)>& width);

    ListedBatch GetSelectedBatch() const;
    bool UpdateBatchRow(ListedBatch batch);
    void InsertBatchRow(ListedBatch batch);
    bool PassesShowFilter(ListedBatch batch);
    void Refill();

    // Commands and notifications.
    void OnComboChanged(int index);
    void OnRowClick(int row);
    void OnColumnClick(int column);
    void OnOpenBatch();
    void OnDelete();
    void OnSettle();
    void OnPrint();
    // One page of the list print; true when the report asks for a further page.
    bool PrintListPage(printer::PageDevice& device, int page);
    // Select Batches: the dialog edits a copy of the criteria; false for Cancel.
    void OnSelect(const std::function<bool(BatchSelectCriteria&)>& run);

    // The batch at the row cursor the list print walks, after moving it on with `advance`.
    ListedBatch NextListedBatch(int advance);
    std::int32_t rowCursor = 0;

    const std::vector<BatchListRow>& Rows() const { return rows_; }
    int Selected() const { return list_.GetSelectedIndex(); }
    int ShowFilter() const { return filter_; }
    std::int32_t Total() const { return total_; }
    const std::string& CountLabel() const { return countLabel_; }
    bool ButtonEnabled(int id) const;
    const std::array<int, kBatchListColumns>& ColumnWidths() const { return widths_; }
    static std::string ColumnTitle(int column);
    // Called after every change of rows, texts, selection or buttons, for the window.
    std::function<void()> onChanged;

  private:
    bool PassesFill(ListedBatch batch);
    int AddRow(ListedBatch batch);
    void SetTexts(BatchListRow& row);
    void UpdateControls();

    BatchListSource& source_;
    bool hub_;
    CSelListCtrl list_;
    std::vector<BatchListRow> rows_;
    int filter_ = 0;
    std::int32_t total_ = 0;
    int remembered_ = -1;
    std::string countLabel_;
    bool openEnabled_ = false, deleteEnabled_ = false, settleEnabled_ = false;
    std::array<int, kBatchListColumns> widths_{};
    std::function<int(const std::string&)> width_;
};

// The Select Batches dialog's exchange with its controls.
struct CSelectBatchesDlg {
    static constexpr int kIdd = 151;
    enum : int {
        kWho = 1012, kLowNumber = 1179, kHighNumber = 1042, kEarliest = 1178, kLatest = 1041,
        kLowTotal = 1008, kHighTotal = 1009, kLowSettle = 1053, kHighSettle = 1054,
    };
    BatchSelectCriteria values;
    // False when a field was malformed (reported; the focus on it).
    bool DoDataExchange(FieldExchange& dx);

  private:
    std::string loadedEarliest, loadedLatest;
};

// The list print: the first row of page p with L body lines; page 1 counts on L - 12 rows,
// every later page on L - 6.
inline std::int32_t BatchListFirstRow(int page, int bodyLines) {
    return page <= 1 ? 0 : (page - 2) * (bodyLines - 6) + (bodyLines - 12);
}

}  // namespace orlen
