#pragma once
// The hub's side of the batch list window without a toolkit: its view of the engine's batches
// (open means a workstation has a batch of that name open; the Who column names the batch's
// workstation), the Choose WorkStation dialog that opens a listed batch for a workstation, and
// the export of a listed batch through the hub's default workstation.
#include <functional>
#include <string>
#include <vector>

#include "pages/batch_source.h"

namespace orlen {

class CBatch;
class COpenBatch;
class CWorkStation;

// Dialog 303: the workstations without an open batch that may see the batch.
class CChooseWorkStationDlg {
  public:
    static constexpr int kIdd = 303;
    static constexpr int kIdList = 1011;
    static constexpr const char* kText =
        "The following workstations have no batch open, and are eligible to open this batch.  "
        "Please choose a workstation for which to open the batch.";

    explicit CChooseWorkStationDlg(const CBatch* batch);

    struct Row {
        std::string name;
        CWorkStation* entry = nullptr;
    };
    std::vector<Row> rows;
    int selected = -1;
    bool OkEnabled() const { return !rows.empty(); }
    CWorkStation* Chosen() const;
};

// Shows the dialog (false: Cancel).
using ChooseWorkStationRun = std::function<bool(CChooseWorkStationDlg&)>;

// OK: the chosen workstation takes the batch's name and the batch opens for it, marked so that
// the workstation's next OPEN closes it first. Null for Cancel or a batch that would not open.
COpenBatch* OpenBatchForWorkStation(const CBatch* batch, const ChooseWorkStationRun& run);

// The batch's transactions to a text file through the default workstation, as the owning
// workstation's merchant sees them; a batch that was not open is opened for it and closed again.
// The default workstation keeps its own links and batch afterwards. False when nothing was
// written.
bool ExportHubBatch(const CBatch* batch);

class HubBatchSource : public EngineBatchSource {
  public:
    void OpenIndex() override;
    void CloseIndex() override;
    bool IsOpen(ListedBatch batch) override;
    bool Open(ListedBatch batch) override;
    std::string WorkStationName(std::int32_t id) override;
    bool Ask(const std::string& text) override;
    void Tell(const std::string& text, const std::string& caption, bool warning) override;
    void StepProgress() override {
        if (stepProgress) stepProgress();
    }
    void PrintProgress(bool printing, int rows) override {
        if (printProgress) printProgress(printing, rows);
    }
    CWorkStation* ReportStation() override;

    ChooseWorkStationRun choose;
    std::function<void()> stepProgress;
    // The loading window shown over the rows while the list prints, and closed after.
    std::function<void(bool printing, int rows)> printProgress;
};

// The records of the open batch index (the batch list window shows its loading window for more
// than 20); 0 while no index is open.
int IndexedBatchCount();

// A batch the engine reported from another thread still stands: it is in the batch list or
// among the open batches.
bool IsLiveBatch(const CBatch* batch);
// The batch as the window's rows hold it: a batch of the batch list stands for itself, an open
// batch for the list's batch of its name; null when there is none.
CBatch* ListedBatchFor(CBatch* batch);

}  // namespace orlen
