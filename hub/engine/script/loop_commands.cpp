// The commands that move transactions: the loop over an agency's queue or a batch, blocks of
// several records, and the wait queue of sent transactions.
#include <cstring>

#include "agency/agency.h"
#include "base/platform.h"
#include "packet/packet.h"
#include "script/commands.h"
#include "script/script.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

std::uint16_t W(ScriptPtr p, int word) { return ScriptWord(p + 2 * word); }
std::uint32_t L(ScriptPtr p, int word) { return ScriptLong(p + 2 * word); }

constexpr std::size_t kWorkArea = 500;
constexpr std::uint32_t kQueueWaitTicks = 60, kMoreWorkTicks = 300;
constexpr std::size_t kMaxPerCallOffset = 68;

bool MatchesMasks(const CTransaction& t, std::uint32_t typeMask, std::uint32_t statusMask) {
    const int type = t.Field16(txn::kType);
    const int status = t.Field16(txn::kStatus);
    const std::uint32_t typeBit = type >= 1 && type <= 32 ? 1u << (type - 1) : 0;
    const std::uint32_t statusBit = status >= 0 && status < 32 ? 1u << status : 0;
    return (typeBit & typeMask) != 0 && (statusBit & statusMask) != 0 &&
           t.Field16(txn::kCategory) != kCategoryDebit;
}

// Waits while the agency has nothing queued; more work queued at other agencies keeps the call
// waiting for a while, so that it can take theirs too.
void WaitForMoreWork(CConnection& c, CAgency& agency, std::uint32_t start) {
    for (;;) {
        bool waited = false;
        while (agency.queue.Count() == 0 && c.stopWord == 0 && !c.IsCancelled()) {
            agency.queue.event.Wait(kQueueWaitTicks);
            waited = true;
        }
        if (!waited || WaitingTransactionCount() <= agency.queue.Count() ||
            GetTicks() - start >= kMoreWorkTicks)
            return;
    }
}

ScriptPtr AgencyQueueLoop(CConnection& c, ScriptPtr body, std::uint32_t typeMask,
                          std::uint32_t statusMask) {
    CAgency* agency = c.BoundAgency();
    c.Calls().loopPosition = 1;
    ScriptPtr after = body;
    if (agency == nullptr) return after;
    const std::uint32_t start = GetTicks();
    while (!c.CallStopped()) {
        CTransaction* t = agency->PopTransaction();
        if (t == nullptr) break;
        if (MatchesMasks(*t, typeMask, statusMask) && t->workStation != nullptr) {
            CWorkStation* ws = t->workStation;
            // A call of its own runs beside the thread that reads and answers the station's
            // records: it keeps the station's transaction current while its body runs.
            if (c.ownsItsCall) ws->lock.Lock();
            {
                LockHold hold(ws->lock);
                t->batch = ws->TakeBatch();
                t->ResolveIssuer();
                t->MakeCurrent();
                c.Bind(ws, agency, t->batch, t);
                t->TakeBatchNumbers();
            }
            ScriptPtr result = c.ExecuteScript(body);
            t->StampDateTime(c.RunMode());
            if (agency->Word(kAgencyDedicatedLine) == 0) c.FinishTransaction(t);
            c.Unbind();
            if (c.ownsItsCall) ws->lock.Unlock();
            if (result == nullptr) return nullptr;
            after = result;
        }
        WaitForMoreWork(c, *agency, start);
    }
    return after;
}

ScriptPtr BatchLoop(CConnection& c, ScriptPtr body, std::uint32_t typeMask,
                    std::uint32_t statusMask) {
    GlobalScriptFlags() |= kScriptBatchLoop;
    CallValues& calls = c.Calls();
    calls.loopPosition = 1;
    ScriptPtr after = body;
    CWorkStation* ws = c.BoundWorkStation();
    CBatch* batch = ws != nullptr ? ws->CurrentBatch() : nullptr;
    if (batch == nullptr) return after;
    CAgency* agency = c.BoundAgency();
    for (CTransaction* t = batch->FirstTransaction(); t != nullptr && !c.CallStopped();
         t = batch->NextTransaction(t)) {
        if (t->agency == nullptr) t->ResolveIssuer();
        if (MatchesMasks(*t, typeMask, statusMask) && t->agency == agency) {
            // A settle worker's call runs beside the thread that reads and answers the
            // station's records: it keeps the station's transaction current while its body runs.
            if (c.ownsItsCall) ws->lock.Lock();
            ws->lock.Lock();
            c.Bind(ws, agency, c.BoundBatch(), t);
            if (!t->ResolveIssuer()) {
                ws->lock.Unlock();
                if (c.ownsItsCall) ws->lock.Unlock();
                return nullptr;
            }
            t->MakeCurrent();
            if (batch->NextTransaction(t) == nullptr) calls.loopPosition |= 2;
            ws->lock.Unlock();
            ScriptPtr result = c.ExecuteScript(body);
            t->Save();
            if (c.ownsItsCall) ws->lock.Unlock();
            calls.loopPosition &= ~1;
            if (result == nullptr) return nullptr;
            after = result;
        }
        calls.loopPosition = 0;
    }
    return after;
}

ScriptPtr ForEachTransaction(CConnection& c, ScriptPtr p) {
    ScriptPtr body = p + 10;
    switch (c.RunMode()) {
        case kRunAgencyQueue:
            return AgencyQueueLoop(c, body, L(p, 1), L(p, 3));
        case kRunBatch:
            return BatchLoop(c, body, L(p, 1), L(p, 3));
        default:
            // A single transaction has nothing to loop over: the command waits for the call
            // to stop.
            return p;
    }
}

// The template of the transaction's class (words first..first+3), and the record it builds
// into the work area; 0 when the class has no template.
std::int32_t BuildRecord(CConnection& c, CWorkStation& ws, ScriptPtr p, int firstWord, Byte* work) {
    CTransaction* t = ws.CurrentTransaction();
    const int templateClass = t != nullptr ? TemplateClassOf(*t) : 1;
    const std::uint16_t templ = W(p, firstWord + templateClass);
    if (templ == 0) return 0;
    if (t != nullptr) t->StampDateTime(c.RunMode());
    CPacket packet;
    BindPacket(packet, c);
    const std::int32_t length = packet.MakePacket(work, kWorkArea, templ);
    c.Calls().lastBuiltLength = static_cast<std::int16_t>(length);
    return length;
}

// Appends the template's bytes to the block; false when the send buffer is full.
void AppendTemplate(CConnection& c, std::uint16_t templ) {
    if (templ == 0) return;
    CByteBuffer& send = c.SendBuffer();
    std::int32_t& length = c.BlockLength();
    if (send.capacity <= std::size_t(length) + 1) return;
    CPacket packet;
    BindPacket(packet, c);
    length += packet.MakePacket(send.data + length, send.capacity - 1 - std::size_t(length), templ);
}

void FinishBlock(CConnection& c, ScriptPtr p) {
    ++c.Calls().packetsMade;
    AppendTemplate(c, W(p, 5));
    CByteBuffer& send = c.SendBuffer();
    std::int32_t& length = c.BlockLength();
    if (c.BoundAgency() != nullptr && c.BoundAgency()->entry[kAgencyBlockCheck] != 0 &&
        std::size_t(length) < send.capacity) {
        send.data[length] = ComputeBlockCheck(send.data, std::size_t(length));
        ++length;
    }
    c.SetSendLength(length);
    c.Calls().receiveErrors = 0;
    c.RunExec(static_cast<std::int16_t>(W(p, 3)));
    c.BlockLength() = 0;
    c.BlockRecords() = 0;
}

ScriptPtr MakeBlockedPacket(CConnection& c, ScriptPtr p) {
    c.WaitSendDone();
    CWorkStation* ws = c.BoundWorkStation();
    if (ws == nullptr) return p + 30;
    Byte work[kWorkArea];
    std::int32_t recordLength = 0;
    {
        LockHold hold(ws->lock);
        recordLength = BuildRecord(c, *ws, p, 7, work);
    }
    const std::uint16_t limit = W(p, 1);
    const std::uint16_t mode = W(p, 2);
    if (mode == 0) {
        if (c.BlockLength() != 0) FinishBlock(c, p);
        return p + 30;
    }
    if ((mode == 1 && limit < c.BlockLength() + recordLength) ||
        (mode == 2 && c.BlockRecords() >= limit))
        FinishBlock(c, p);
    AppendTemplate(c, c.BlockLength() == 0 ? W(p, 4) : W(p, 6));
    CByteBuffer& send = c.SendBuffer();
    std::int32_t& length = c.BlockLength();
    const std::size_t room =
        send.capacity > std::size_t(length) + 1 ? send.capacity - 1 - std::size_t(length) : 0;
    const std::size_t n = std::size_t(recordLength) < room ? std::size_t(recordLength) : room;
    if (n > 0) std::memcpy(send.data + length, work, n);
    length += static_cast<std::int32_t>(n);
    if (mode == 2) ++c.BlockRecords();
    return p + 30;
}

ScriptPtr AddWaitQueue(CConnection& c, ScriptPtr p) {
    CWorkStation* ws = c.BoundWorkStation();
    CTransaction* t = ws != nullptr ? ws->CurrentTransaction() : nullptr;
    if (t == nullptr) return p + 4;
    CPtrQueue& queue = c.WaitQueue();
    queue.Add(t, W(p, 1));
    if (Byte* server = ServerSettings();
        server != nullptr && Long(server, kMaxPerCallOffset) < queue.Count())
        SetLong(server, kMaxPerCallOffset, queue.Count());
    return p + 4;
}

// The texts of two items of the bound records compared ignoring case.
bool ItemTextsEqual(CConnection& c, std::uint16_t a, std::uint16_t b) {
    ItemText x;
    ItemText y;
    FormatItemValue(ResolveItem(c, a), 0, x);
    FormatItemValue(ResolveItem(c, b), 0, y);
    return CompareTextsNoCase(reinterpret_cast<const Byte*>(x.chars), x.length,
                              reinterpret_cast<const Byte*>(y.chars), y.length) == kMaskEqual;
}

ScriptPtr SearchWaitQueue(CConnection& c, ScriptPtr p) {
    CPtrQueue& queue = c.WaitQueue();
    for (CListItem* item = queue.First(); item != nullptr; item = queue.Next(item)) {
        auto* t = static_cast<CTransaction*>(static_cast<CStoredItem*>(item));
        c.Unbind();
        c.Bind(t->workStation, c.BoundAgency(), t->batch, t);
        // The pairs' items of context 8 are the waiting transaction's.
        if (t->workStation != nullptr) t->workStation->SetCurrentTransaction(t, t->record);
        bool owner = false;
        for (int pair = 0; pair < 4 && !owner; ++pair) {
            const std::uint16_t a = W(p, 3 + pair);
            if (a == 0) break;
            owner = ItemTextsEqual(c, a, W(p, 7 + pair));
        }
        if (!owner) continue;
        queue.Remove(item);
        if (t->workStation != nullptr) {
            SetCurrentWorkStation(t->workStation);
            t->MakeCurrent();
        }
        t->StampDateTime(c.RunMode());
        return c.FindLabel(W(p, 2));
    }
    if (CWorkStation* ws = c.BoundWorkStation()) ws->SetCurrentTransaction(nullptr, nullptr);
    return p + 22;
}

}  // namespace

int TemplateClassOf(const CTransaction& t) {
    const std::int16_t category = t.Field16(txn::kCategory);
    if (category == kCategoryMicr) return 2;
    if (category == kCategoryLicense) return 3;
    const std::int16_t entry = t.Field16(txn::kEntryMode);
    return entry == 1 || entry == 2 ? 0 : 1;
}

ScriptPtr LoopCommand(CConnection& c, std::uint16_t op, ScriptPtr p) {
    switch (op) {
        case 15:
            return ForEachTransaction(c, p);
        case 31:
            c.SetDeadline(static_cast<std::int16_t>(L(p, 1) & 0xFFFF));
            return p + 10;
        case 32:
            return MakeBlockedPacket(c, p);
        case 41:
            return AddWaitQueue(c, p);
        case 42:
            return SearchWaitQueue(c, p);
        default:  // 43, RemoveWaitQueue: the match took the entry out already
            return p + 4;
    }
}

}  // namespace orlen
