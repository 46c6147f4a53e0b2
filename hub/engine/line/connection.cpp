#include "line/connection.h"

#include <cstdio>
#include <cstring>

#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "script/script.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

CConnection::CConnection() {
    StampCallDate();
    CQueue& list = E().connectQueue;
    LockHold hold(list.lock);
    list.Append(this);
}

CConnection::~CConnection() {
    Unbind();
    CQueue& list = E().connectQueue;
    {
        LockHold hold(list.lock);
        list.Remove(this);
    }
    EndTransfer();
    FailWaitingTransactions();
    open_ = false;
}

namespace {

void FailWithNoResponse(CListItem* item) {
    // One transaction may wait twice; the response queue can hold it only once.
    if (TransactionResponseQueue().Contains(item)) return;
    auto* t = static_cast<CTransaction*>(static_cast<CStoredItem*>(item));
    const Byte noResponse[] =
        "\x0B"
        "No Response";
    t->SetText(txn::kResponse, txn::kResponseSlot, noResponse);
    t->SetField16(txn::kStatus, kStatusError);
    PostTransactionResponse(t);
}

}  // namespace

void CConnection::FailWaitingTransactions() {
    // By entry: Next finds an object's first entry, which loops on one queued twice.
    for (auto* entry = waitQueue_.Find(waitQueue_.First()); entry != nullptr;
         entry = static_cast<PtrQueueEntry*>(entry->next))
        FailWithNoResponse(entry->object);
}

void CConnection::FailQueuedTransactions() {
    while (CListItem* item = waitQueue_.TakeExpired()) FailWithNoResponse(item);
}

bool CConnection::Open() {
    StampCallDate();
    open_ = true;
    return true;
}

void CConnection::Close() { open_ = false; }
void CConnection::Idle() {}
void CConnection::WaitSendDone() {}
bool CConnection::SetLineParameters(const SerialConfig&, SerialConfig&, std::uint16_t) {
    return false;
}
int CConnection::Read(std::uint8_t*, std::int32_t& count, std::int32_t, const KeepWaiting&) {
    count = 0;
    return 0;
}
void CConnection::Write(const std::uint8_t*, std::int32_t, int, bool) {}
void CConnection::LineSignalOff() {}
void CConnection::LineSignalOn() {}
void CConnection::DropLine() {}
bool CConnection::IsOpen() const { return false; }

void CConnection::WaitTicks(std::int32_t ticks, const KeepWaiting& keepWaiting) {
    const std::uint32_t start = GetTicks();
    std::uint8_t scratch[50];
    while (static_cast<std::int32_t>(GetTicks() - start) < ticks && !CallStopped() &&
           !IsEscapeKeyDown()) {
        std::int32_t count = sizeof scratch;
        if (Read(scratch, count, 0, keepWaiting) != 0) count = 0;
        if (keepWaiting && !keepWaiting()) break;
        if (count == 0) Idle();
        PumpMessages();
    }
}

bool CConnection::ReserveBuffers(std::size_t sendSize, std::size_t receiveSize) {
    return send_.Reserve(sendSize) != nullptr && receive_.Reserve(receiveSize) != nullptr;
}

int CConnection::ReadStripped(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
                              const KeepWaiting& keepWaiting) {
    const int result = Read(buffer, count, timeoutTicks, keepWaiting);
    for (std::int32_t i = 0; i < count; ++i) buffer[i] &= 0x7F;
    return result;
}

void CConnection::WriteByte(std::uint8_t byte) { Write(&byte, 1, 0, false); }

void CConnection::StampCallDate() {
    CallDateValues call;
    call.callDate = calls_.callDate;
    call.callTime = calls_.callTime;
    call.dateText = calls_.dateText;
    call.timeText = calls_.timeText;
    call.julianDate = calls_.julianDate;
    FormatDateTimeFields(TimeNow(), nullptr, nullptr, &call);
}

}  // namespace orlen
