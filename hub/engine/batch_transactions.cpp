// A receipt copy reads the transaction's station records, so the print queue's feeding sits above
// the transaction layer.
#include <cstring>

#include "base/buffers.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"

namespace orlen {

void QueuePrintCopy(CTransaction* transaction) {
    const CWorkStation* station = transaction->workStation;
    if (!transaction->IsApproved() || station == nullptr || station->printerRecord == nullptr ||
        station->printerRecord[452] == 0) {
        return;
    }
    PrintQueue().Append(transaction->Clone());
}

}  // namespace orlen
