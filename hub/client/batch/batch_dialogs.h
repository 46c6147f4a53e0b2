#pragma once
// The batch window's modal dialogs as models: Settle Batch (shown at each stage of a settlement),
// Report Choice (before the batch report prints) and Select Transactions (which transactions the
// window lists). The wx dialogs mirror them; tests fill and end them directly.
#include <cstdint>
#include <functional>
#include <string>

#include "base/types.h"

namespace orlen {

class CAuthDoc;
class CBatch;

namespace batchwin {

// How a modal dialog ended.
enum : int { kIdOk = 1, kIdCancel = 2, kIdBypass = 3 };

class CSettleBatchDlg {
  public:
    static constexpr int kIdd = 152;
    CSettleBatchDlg(CBatch* batch, int stage) : batch_(batch), stage_(stage) { Exchange(); }

    // Reads the batch again into the texts.
    void Exchange();

    int Stage() const { return stage_; }
    std::string title;        // "Settlement for: " and the name
    std::string agencyName;   // the current agency's, empty without one
    std::string items, total;  // the batch's
    bool hostShown = false;
    std::string hostLabel, hostItems, hostTotal;
    std::string outcome;  // stages 2 and 3
    std::string defaultLabel = "&Settle";
    bool cancelEnabled = true, bypassEnabled = true;

  private:
    CBatch* batch_;
    int stage_;
};

// Runs the dialog modally; the id it ended with.
using SettleDialogRunner = std::function<int(CSettleBatchDlg&)>;

// The answer the engine's settlement gets at a stage: 0 go on, 1 stop, 2 skip this network.
// Without an open batch document no dialog is shown and the answer is 0.
int SettleStageCallback(CBatch* batch, int stage, const CAuthDoc* openDocument,
                        const SettleDialogRunner& run);

struct CReportChoiceDlg {
    static constexpr int kIdd = 222;
    static constexpr const char* kTypes[3] = {"Bank Audit List", "Merchant Summary",
                                              "Merchant Detail"};
    int reportType = 0;
    int cardTypeTotals = 0;
};

struct CSelectTransactionsDlg {
    static constexpr int kIdd = 150;
    static constexpr std::size_t kAccountLimit = 29;
    // Pending, Accepted, Declined, Referral, Error, Hold-Call: statuses 0, 1, 2, 3, 4 and 7.
    static constexpr int kStatuses[6] = {0, 1, 2, 3, 4, 7};
    std::string account;
    bool status[6] = {true, true, true, true, true, true};

    void Reset() { *this = CSelectTransactionsDlg(); }
    // Into the 112-byte find-criteria record; bytes of statuses 5 and 6 keep their values.
    void WriteCriteria(Byte* criteria) const;
};

}  // namespace batchwin
}  // namespace orlen
