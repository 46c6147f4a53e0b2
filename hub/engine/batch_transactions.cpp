// The batch keeps its transactions through the transaction layer (item numbers, copies), so
// this part of it sits above both.
#include <cstring>

#include "base/buffers.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {
CTransaction* AsTransaction(CListItem* item) {
    return static_cast<CTransaction*>(static_cast<CStoredItem*>(item));
}
}  // namespace

bool CBatch::SaveTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    if (transaction->recordNumber == -1) {
        for (CListItem* at = transactions.First(); at != nullptr; at = at->next) {
            if (at == transaction) return false;
        }
        transaction->AssignItemNumber();
        // Held in memory: the record number is where the record would stand in the file.
        transaction->recordNumber =
            std::int32_t(transactions.Count()) * std::int32_t(txn::kRecordSize);
        transaction->batch = this;
        if (workstation == nullptr) transaction->workStation = nullptr;
        CTransaction* copy = transaction->Clone();
        copy->recordNumber = transaction->recordNumber;
        copy->changeCallback = transactionCallback;
        copy->userData = transactionUserData;
        transactions.Append(copy);
        transaction->displayCopy = copy;
        SetLong(record, 60, ItemCount() + 1);
        if (copy->changeCallback != nullptr) copy->changeCallback(copy, copy->userData);
        return true;
    }
    for (CListItem* at = transactions.First(); at != nullptr; at = at->next) {
        CTransaction* copy = AsTransaction(at);
        if (copy->recordNumber != transaction->recordNumber) continue;
        std::memcpy(copy->record, transaction->record, sizeof copy->record);
        if (copy->changeCallback != nullptr) copy->changeCallback(copy, copy->userData);
        return true;
    }
    return false;
}

void QueuePrintCopy(CTransaction* transaction) {
    const CWorkStation* station = transaction->workStation;
    if (!transaction->IsApproved() || station == nullptr || station->printerRecord == nullptr ||
        station->printerRecord[452] == 0) {
        return;
    }
    PrintQueue().Append(transaction->Clone());
}

}  // namespace orlen
