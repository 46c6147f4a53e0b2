// A batch's settlement runs the agencies' settlement scripts on a connection, so it sits above
// the line layer although it belongs to the batch.
#include <cstring>
#include <memory>

#include "agency/agency.h"
#include "base/platform.h"
#include "batch/open_batches.h"
#include "host.h"
#include "line/connection.h"
#include "script/script.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

int Stage(const SettleStageCallback& stage, CBatch* batch, int n) {
    return stage ? stage(batch, n) : 0;
}

// The batch's record with its working record number, put back after each agency's share.
struct BatchCopy {
    explicit BatchCopy(const CBatch& batch) : recordNumber(batch.recordNumber) {
        std::memcpy(record, batch.record, sizeof record);
    }
    void RestoreTo(CBatch& batch) const {
        std::memcpy(batch.record, record, sizeof record);
        batch.recordNumber = recordNumber;
    }
    Byte record[kBatchRecordSize];
    std::int32_t recordNumber;
};

// The issuer record is one cached copy for the last issuer looked up, so a transaction's card
// type is read right after its own issuer is resolved.
CAgency* SettlingAgencyOf(CTransaction* t) {
    t->ResolveIssuer();
    return SettlingAgency(t->GetCardTypeIndex());
}

void CountAllForSettlement(CBatch& batch) {
    ClearSettleCounts();
    for (CTransaction* t = batch.FirstTransaction(); t != nullptr; t = batch.NextTransaction(t)) {
        t->ResolveIssuer();
        CountForSettlement(t, 1);
    }
}

CTransaction* FirstOfAgency(CBatch& batch, const CAgency* agency) {
    for (CTransaction* t = batch.FirstTransaction(); t != nullptr; t = batch.NextTransaction(t)) {
        if (SettlingAgencyOf(t) == agency) return t;
    }
    return nullptr;
}

void MakeCurrentOnStation(CBatch& batch, CTransaction* t) {
    if (batch.workstation == nullptr) return;
    LockHold hold(batch.workstation->lock);
    batch.workstation->SetCurrentTransaction(t, t != nullptr ? t->record : nullptr);
}

}  // namespace

bool CBatch::Settle(CConnection* connection, const SettleStageCallback& stage) {
    std::unique_ptr<CConnection> temporary;
    if (connection == nullptr) {
        temporary.reset(GetHost().MakeLine());
        connection = temporary.get();
        if (connection == nullptr) return false;
    }
    Load();
    return SeveralAgenciesConfigured() ? SettleEachAgency(connection, stage)
                                       : SettleSingleAgency(connection, stage);
}

bool CBatch::SettleSingleAgency(CConnection* connection, const SettleStageCallback& stage) {
    record[kBatchSettleResponse] = 0;
    if (Stage(stage, this, 0) != 0) return false;
    connection->Bind(workstation, FirstAgency(), this, nullptr);
    MakeCurrentOnStation(*this, FirstTransaction());
    connection->SettleBatch(this);
    if (!NotifyOwner()) return false;
    Stage(stage, this, 2);
    return true;
}

bool CBatch::SettleEachAgency(CConnection* connection, const SettleStageCallback& stage) {
    const BatchCopy copy(*this);
    int withWork = 0, settled = 0, endedSettled = 0;
    CountAllForSettlement(*this);
    for (CTransaction* t = FirstTransaction(); t != nullptr; t = NextTransaction(t))
        t->record[txn::kFlags] &= Byte(~txn::kFlagSettling);
    for (CAgency* agency = NextAgencyWithWork(nullptr, 2); agency != nullptr;
         agency = NextAgencyWithWork(agency, 2)) {
        ++withWork;
        connection->Bind(workstation, agency, this, nullptr);
        copy.RestoreTo(*this);
        agency->LoadSettlementShare(this);
        const int answer = Stage(stage, this, 1);
        if (answer == 1) {
            copy.RestoreTo(*this);
            return false;
        }
        if (answer == 2) continue;
        MakeCurrentOnStation(*this, FirstOfAgency(*this, agency));
        connection->SettleBatch(this);
        ++settled;
        const bool ended = State() == kBatchStateSettled;
        if (ended) ++endedSettled;
        Stage(stage, this, 3);
        GlobalScriptFlags() |= kScriptBatchLoop;
        CountAllForSettlement(*this);
        for (CTransaction* t = FirstTransaction(); t != nullptr; t = NextTransaction(t)) {
            if (SettlingAgencyOf(t) != agency) continue;
            t->record[txn::kFlags] |= txn::kFlagSettling;
            if (ended && t->IsApproved()) {
                t->SetField16(txn::kStatus, kStatusSettled);
                t->Update();
            }
            t->record[txn::kFlags] &= Byte(~txn::kFlagSettling);
        }
        GlobalScriptFlags() &= ~std::uint32_t{kScriptBatchLoop};
        copy.RestoreTo(*this);
        NotifyOwner();
        FlushUnlessSettling(folder, file);
    }
    copy.RestoreTo(*this);
    if (withWork == 0 || (settled > 0 && settled == endedSettled)) SetState(kBatchStateSettled);
    if (settled != 1) Stage(stage, this, 2);
    return NotifyOwner();
}

}  // namespace orlen
