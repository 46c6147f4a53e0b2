// What the agencies do with the transactions in their queues and counters: it reads the
// transaction's record, so it sits above both layers.
#include <cstring>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/pstring.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

CTransaction* CAgency::PopTransaction() {
    CListItem* item = queue.PopFirst();
    if (item == nullptr) return nullptr;
    ChangeWaitingCount(-1);
    return static_cast<CTransaction*>(static_cast<CStoredItem*>(item));
}

void AddWaitingTransaction(CAgency* agency, CTransaction* transaction) {
    agency->queue.Append(transaction);
    ChangeWaitingCount(1);
}

void CAgency::FailAll(const Byte* text) {
    while (CTransaction* transaction = PopTransaction()) {
        Byte response[256];
        if (text != nullptr) {
            PStrCopy(text, response);
        } else {
            PStrCopy(name, response);
            const Byte down[9] = {8, ' ', 'i', 's', ' ', 'd', 'o', 'w', 'n'};
            PStrAppend(response, down);
        }
        // A response slot holds 29 characters.
        if (response[0] > 29) response[0] = 29;
        transaction->SetText(txn::kResponse, txn::kResponseSlot, response);
        transaction->SetField16(txn::kStatus, kStatusError);
        PostTransactionResponse(transaction);
    }
}

void CountForSettlement(CTransaction* transaction, int n) {
    if (transaction->Field16(txn::kStatus) != kStatusApproved ||
        transaction->Field16(txn::kType) == kTypeAuthOnly) {
        return;
    }
    if (CAgency* agency = SettlingAgency(transaction->GetCardTypeIndex())) {
        agency->settleCount = std::int16_t(agency->settleCount + n);
    }
}

void CountTransaction(CTransaction* transaction, int n) {
    const int status = transaction->Field16(txn::kStatus);
    CAgency* agency = AuthorizingAgency(transaction->GetCardTypeIndex());
    if (agency != nullptr && status >= 0 && status < 9) {
        agency->pending[status] = std::int16_t(agency->pending[status] + n);
    }
    CountForSettlement(transaction, n);
}

}  // namespace orlen
