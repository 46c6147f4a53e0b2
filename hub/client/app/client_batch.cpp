#include "client_batch.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/queue.h"
#include "batch/batch_list.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

ClientDownloadStarter& Starter() {
    static ClientDownloadStarter starter;
    return starter;
}

}  // namespace

void SetClientDownloadStarter(ClientDownloadStarter starter) { Starter() = std::move(starter); }

void StartClientDownload(bool silent) {
    if (Starter()) Starter()(silent);
}

CClientBatch::CClientBatch(CWorkStation* station, CBatchList* batchOwner)
    : CBatch(station, batchOwner) {
    // The transactions live in the queue from the start: there is no file to load them from.
    loaded = 1;
}

bool CClientBatch::RewriteTransaction(CTransaction*) { return true; }

CTransaction* CClientBatch::AddTransaction(CTransaction* transaction, bool) {
    return CBatch::AddTransaction(transaction, true);
}

bool CClientBatch::AppendTransaction(CTransaction* transaction) {
    transaction->recordNumber = transaction->Field16(txn::kSequence);
    return true;
}

CTransaction* CClientBatch::UpdateTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    CTransaction* found = FindBySequence(transaction->Field16(txn::kSequence));
    if (found == nullptr) return nullptr;
    SubtractFromTotals(found, found->Amount(txn::kTotal));
    AddToTotals(transaction, 1, transaction->Amount(txn::kTotal));
    if (found != transaction) std::memcpy(found->record, transaction->record, sizeof found->record);
    if (found->changeCallback != nullptr) found->changeCallback(found, found->userData);
    RefreshState();
    NotifyOwner();
    return found;
}

bool CClientBatch::Load() {
    if (loadStarted_ != 0) return true;
    loadStarted_ = 1;
    loaded = 1;
    StartClientDownload(false);
    return true;
}

bool CClientBatch::NotifyOwner() {
    // The client's list holds copies of what the hub sent; without an index file there is
    // nothing of its own to rewrite.
    if (owner != nullptr && owner->IsOpen()) owner->UpdateBatch(this);
    if (changeCallback != nullptr) changeCallback(this, userData);
    return true;
}

void CClientBatch::CloseFile() {
    ClearTransactions();
    file = -1;
}

void CWorkStationLink::GetName(Byte* out) {
    const char* name = reinterpret_cast<const char*>(identity + 4);
    std::size_t length = strnlen(name, 31);
    char dotted[16];
    if (length == 0) {
        std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", identity[0], identity[1], identity[2],
                      identity[3]);
        name = dotted;
        length = std::strlen(dotted);
    }
    out[0] = Byte(length);
    std::memcpy(out + 1, name, length);
}

}  // namespace orlen
