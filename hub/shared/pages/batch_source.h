#pragma once
// The batch list window's view of the engine's batches, as both programs have it: a batch's
// facts, matching, settling, deleting through the engine's batch list and the list print on the
// engine's batch list report. Each program adds what is its own (what counts as open, how a
// batch opens, its message boxes). With it the Export Batch dialog's run over the engine's
// export settings.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "shared/batch_list_window.h"
#include "shared/export_dialog.h"

namespace orlen {

class CBatch;
class CWorkStation;

class EngineBatchSource : public BatchListSource {
  public:
    std::vector<ListedBatch> Batches() override;
    BatchFacts Facts(ListedBatch batch) override;
    bool SameBatch(ListedBatch a, ListedBatch b) override;
    bool SameContents(ListedBatch a, ListedBatch b) override;
    bool Matches(ListedBatch batch, const BatchSelectCriteria& criteria) override;
    bool CanSettle(ListedBatch batch) override;
    bool ConfirmsDelete(ListedBatch batch) override;
    bool Delete(ListedBatch batch) override;
    void Settle(ListedBatch batch) override;
    bool AskPrint(ui::PrintSetup& setup) override { return askPrint && askPrint(setup); }
    std::unique_ptr<printer::PageDevice> OpenPrinter(const std::string& name) override;
    std::unique_ptr<BatchListReportPage> MakeListReport(printer::PageDevice& device) override;

    // The workstation the list print's report is made for.
    virtual CWorkStation* ReportStation();

    // The window's print dialog; without one nothing prints.
    std::function<bool(ui::PrintSetup&)> askPrint;
};

inline const CBatch* AsBatch(ListedBatch batch) { return static_cast<const CBatch*>(batch); }

// The Export Batch dialog on the engine's settings; "Remember This List" writes setup record
// 'Eitl' 2. False for Cancel.
using ExportDialogRun = std::function<bool(CExportBatchDlg&, std::uint8_t& separator, std::uint8_t& quote)>;
bool RunExportBatchDialog(ExportSettings& settings, const ExportDialogRun& run);

// The engine's save-file question through the program's save dialog.
void AskEngineSaveFileName(const Byte* proposed, SaveFileReply& reply);

}  // namespace orlen
