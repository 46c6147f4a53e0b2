// Agency runs of a connection: binding, packet reception with the block check, the single
// authorization and how its result is finished.
#include <cstring>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/open_batches.h"
#include "host.h"
#include "line/connection.h"
#include "packet/amounts.h"
#include "script/commands.h"
#include "script/script.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {
const Byte kConnectionAborted[] =
    "\x12"
    "Connection Aborted";
constexpr Byte kEtxDefault = 0x03;

// Offsets of the hub's server settings ('Opts' 144).
constexpr std::size_t kServerAbortedCalls = 60, kServerLogFailed = 114;
// The communications record's line settings for authorizations and for settlement.
constexpr std::size_t kCommAuthLine = 8, kCommSettleLine = 266;

CTransaction* AsTransaction(CListItem* item) {
    return static_cast<CTransaction*>(static_cast<CStoredItem*>(item));
}

void TakeLineConfig(SerialConfig& to, const Byte* comm, std::size_t offset) {
    if (comm != nullptr) std::memcpy(&to, comm + offset, sizeof to);
}

Byte* PStr(Byte* out, const char* text) {
    const std::size_t n = std::strlen(text);
    out[0] = static_cast<Byte>(n);
    std::memcpy(out + 1, text, n);
    return out;
}

}  // namespace

bool CConnection::ReceivePacket(std::uint8_t* buffer, std::int32_t size) {
    const Byte etx = agency_ != nullptr ? agency_->entry[kAgencyEndOfText] : kEtxDefault;
    const bool blockCheck = agency_ != nullptr && agency_->entry[kAgencyBlockCheck] != 0;
    std::int32_t remaining = size;
    std::int32_t received = 0;
    for (;;) {
        if (IsCancelled()) return false;
        std::int32_t count = remaining;
        if (ReadStripped(buffer + received, count, 1, [this] { return !IsCancelled(); }) != 0)
            return false;
        remaining -= count;
        if (remaining < 1) return false;
        received += count;
        if (count == 0) {
            Idle();
            continue;
        }
        if (received >= 2 && buffer[received - 2] == etx) break;
        if (!blockCheck && buffer[received - 1] == etx) break;
    }
    buffer[received] = 0;
    calls_.receivedLength = static_cast<std::int16_t>(received);
    if (!blockCheck) return true;
    return buffer[received - 1] ==
           ComputeBlockCheck(buffer, static_cast<std::size_t>(received - 1));
}

void CConnection::Bind(CWorkStation* workStation, CAgency* agency, CBatch* batch,
                       CTransaction* /*transaction*/) {
    workStation_ = workStation;
    agency_ = agency;
    batch_ = batch;
    if (workStation_ != nullptr) {
        workStation_->context[kContextRegisters] = reinterpret_cast<Byte*>(&registers_);
        workStation_->context[kContextCall] = reinterpret_cast<Byte*>(&calls_);
    }
}

void CConnection::Unbind() {
    if (workStation_ == nullptr) return;
    workStation_->context[kContextRegisters] = nullptr;
    workStation_->context[kContextCall] = nullptr;
    workStation_ = nullptr;
}

bool CConnection::RunAgencyScript(std::int16_t scriptId) {
    const std::int32_t size = agency_ != nullptr ? agency_->Word(kAgencyBufferSize) : 0;
    // One byte more than the agency's size: a received packet is terminated after its data.
    if (size <= 0 || !ReserveBuffers(std::size_t(size) + 1, std::size_t(size) + 1)) return false;
    if (IsStandaloneAgency(E().primaryAgencyNumber) || Open()) {
        if (!ownsItsCall) GetHost().BeginAuthorizationWait();
        calls_.packetsMade = 0;
        calls_.receiveErrors = 0;
        calls_.grossCount = calls_.netCount = 0;
        calls_.grossAmount = calls_.netAmount = 0;
        RunScriptResource(scriptId);
        if (ownsItsCall) {
            Close();
            return !aborted;
        }
        const bool result = KeepRunning() != 0;
        GlobalScriptFlags() = 0;
        GetHost().EndAuthorizationWait();
        Close();
        return result;
    }
    if (E().engineMode == 1) AbortCall(kConnectionAborted);
    Close();
    return false;
}

void CConnection::AbortCall(const Byte* text) {
    DropLine();
    if (!ownsItsCall) CloseProgressWindow();
    if (runMode_ == kRunAgencyQueue && agency_ != nullptr) agency_->FailAll(text);
    if (Byte* server = ServerSettings())
        SetLong(server, kServerAbortedCalls, Long(server, kServerAbortedCalls) + 1);
    if (E().engineMode == 1) CHubLog::Write(text);
}

bool CConnection::ProcessAllAgencies(CTransaction* t) {
    runMode_ = kRunAgencyQueue;
    if (t != nullptr) t->MakeCurrent();
    bool result = true;
    for (CAgency* agency = NextAgencyWithWork(nullptr, 1); agency != nullptr && result;
         agency = NextAgencyWithWork(agency, 1)) {
        CListItem* first = agency->queue.First();
        if (first == nullptr) continue;
        CTransaction* queued = AsTransaction(first);
        CWorkStation* ws = queued->workStation;
        // A call of its own runs beside the thread that reads and answers the station's
        // records: it binds and unbinds the station under the station's lock.
        const bool locks = ownsItsCall && ws != nullptr;
        if (locks) ws->lock.Lock();
        Bind(ws, agency, queued->batch, queued);
        if (locks) ws->lock.Unlock();
        TakeLineConfig(lineConfig_, agency->commSettings, kCommAuthLine);
        result = RunAgencyScript(agency->Word(kAgencyQueueScript));
        // The script's loop may have bound another station since, or none.
        CWorkStation* bound = ownsItsCall ? workStation_ : nullptr;
        if (bound != nullptr) bound->lock.Lock();
        Unbind();
        if (bound != nullptr) bound->lock.Unlock();
    }
    return result;
}

bool CConnection::SettleBatch(CBatch* batch) {
    runMode_ = kRunBatch;
    CAgency* agency = agency_;
    if (batch == nullptr || agency == nullptr) return false;
    CWorkStation* ws = batch->workstation;
    SetCurrentWorkStation(ws);
    SetCurrentAgency(agency);
    CTransaction* current = ws != nullptr ? ws->CurrentTransaction() : nullptr;
    if (current != nullptr) current->MakeCurrent();
    Bind(ws, agency, batch, current);
    TakeLineConfig(lineConfig_, agency->commSettings, kCommSettleLine);
    if (ws != nullptr && ws->CommRecord() != nullptr) {
        SerialConfig authorization;
        TakeLineConfig(authorization, ws->CommRecord(), kCommAuthLine);
        lineConfig_.port = authorization.port;
    }
    batch->StampDate();
    FormatZonedAmount(PairAmount(batch->record, kBatchSettleValue), calls_.zonedSettleAmount);
    const bool result = RunAgencyScript(agency->Word(kAgencySettleScript));
    Unbind();
    return result;
}

void CConnection::FinishTransaction(CTransaction* t) {
    ++finishedCount;
    if (t->record[txn::kResponse] == 0) GiveStatusName(*t);
    // An approval counts once it is stored: one the batch could not keep is answered as failed.
    if (t->IsApproved()) {
        t->AssignItemNumber();
        if (!t->Save()) t->FailNotStored();
    }
    if (t->IsApproved()) {
        QueuePrintCopy(t);
        if (t->workStation != nullptr) NotifyStationsOfTransaction(t->workStation, t);
    } else if (ServerSettings()[kServerLogFailed] == 1) {
        Byte line[256];
        CHubLog::Write(PStr(line, "Transaction failed --"));
        Byte status[256];
        LoadIndexedString(status, 850, t->Field16(txn::kStatus) + 1);
        PStr(line, "Status-");
        PStrAppend(line, status);
        Byte gap[3] = {2, ' ', ' '};
        PStrAppend(line, gap);
        PStrAppend(line, t->record + txn::kResponse);
        CHubLog::Write(line);
    }
    PostTransactionResponse(t);
}

bool CConnection::AuthorizeTransaction(CTransaction* t) {
    runMode_ = kRunSingle;
    if (t == nullptr || !t->ResolveIssuer()) return false;
    t->MakeCurrent();
    Bind(t->workStation, t->agency, t->batch, t);
    // The communications record's authorization line settings: six words at 8.
    if (agency_ != nullptr && agency_->commSettings != nullptr)
        std::memcpy(&lineConfig_, agency_->commSettings + 8, sizeof lineConfig_);
    t->AssignItemNumber();
    const bool result = agency_ != nullptr && RunAgencyScript(agency_->Word(kAgencyAuthScript));
    CompleteAuthorization(t);
    Unbind();
    return result;
}

void CConnection::CompleteAuthorization(CTransaction* t) {
    bool approved = t->IsApproved();
    if (approved) {
        t->StampDateTime(runMode_);
        if (!t->Save()) {
            t->FailNotStored();
            approved = false;
        }
    }
    if (t->record[txn::kResponse] == 0) GiveStatusName(*t);
    if (approved && workStation_ != nullptr) {
        const Byte* printer = workStation_->printerRecord;
        if (printer != nullptr && printer[452] != 0) {
            std::int16_t copies = 0;
            std::memcpy(&copies, printer + 20, 2);
            for (int i = 0; i < copies; ++i) GetHost().PrintReceiptCopy(t);
        }
    }
}

}  // namespace orlen
