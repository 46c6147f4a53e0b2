// The commands that work on the bound workstation's current transaction and the agency's
// packets.
#include <cstdio>
#include <cstring>

#include "agency/agency.h"
#include "base/platform.h"
#include "host.h"
#include "packet/packet.h"
#include "script/commands.h"
#include "script/script.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

std::uint16_t W(ScriptPtr p, int word) { return ScriptWord(p + 2 * word); }

CTransaction* CurrentTransactionOf(CConnection& c) {
    CWorkStation* ws = c.BoundWorkStation();
    return ws != nullptr ? ws->CurrentTransaction() : nullptr;
}

ScriptPtr MakePacket(CConnection& c, ScriptPtr p) {
    c.WaitSendDone();
    CWorkStation* ws = c.BoundWorkStation();
    if (ws == nullptr) return p + 18;
    LockHold hold(ws->lock);
    CallValues& calls = c.Calls();
    int templateClass = 1;
    if (CTransaction* t = ws->CurrentTransaction()) {
        t->StampDateTime(c.RunMode());
        templateClass = TemplateClassOf(*t);
    }
    ++calls.packetsMade;
    CByteBuffer& send = c.SendBuffer();
    if (const std::uint16_t templ = W(p, 1 + templateClass); templ != 0 && send.capacity > 0) {
        // Room is kept for the block check.
        const std::size_t room = send.capacity - 1;
        CPacket packet;
        BindPacket(packet, c);
        std::int32_t length = packet.MakePacket(send.data, room, templ);
        calls.lastBuiltLength = static_cast<std::int16_t>(length);
        if (c.BoundAgency() != nullptr && c.BoundAgency()->entry[kAgencyBlockCheck] != 0) {
            send.data[length] = ComputeBlockCheck(send.data, length);
            ++length;
        }
        c.SetSendLength(length);
    }
    calls.receiveErrors = 0;
    return p + 18;
}

ScriptPtr DummyAuth(CConnection& c, ScriptPtr p) {
    CWorkStation* ws = c.BoundWorkStation();
    if (ws == nullptr) return p + 2;
    LockHold hold(ws->lock);
    CTransaction* t = ws->CurrentTransaction();
    if (t == nullptr) return p + 2;
    t->StampDateTime(c.RunMode());
    t->SetText(txn::kApprovalDate, txn::kApprovalDateSlot, t->record + txn::kStampDate);
    const std::int16_t status = DummyAuthStatus(t->Amount(txn::kTotal));
    t->SetField16(txn::kStatus, status);
    const std::int16_t type = t->Field16(txn::kType);
    if (status == kStatusApproved && type != kTypeVoid && type != kTypePost) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%d%d", t->Field16(txn::kItemNumber),
                      t->Field16(txn::kBatchNumber));
        char code[8];
        const bool plain = t->GetCardTypeIndex() == kCardTypeAmex;
        std::snprintf(code, sizeof code, "%s%.2s", plain ? "" : "Demo", digits);
        t->SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, code, std::strlen(code));
    }
    if (t->record[txn::kResponse] == 0) GiveStatusName(*t);
    if (t->changeCallback != nullptr) t->changeCallback(t, t->userData);
    return p + 2;
}

ScriptPtr ReceivePacket(CConnection& c, ScriptPtr p) {
    CByteBuffer& receive = c.ReceiveBuffer();
    CAgency* agency = c.BoundAgency();
    std::size_t size = agency != nullptr ? static_cast<std::size_t>(agency->Word(kAgencyBufferSize))
                                         : receive.capacity;
    if (size > receive.capacity) size = receive.capacity;
    if (size > 0) std::memset(receive.data, 0, size);
    c.SetDeadline(static_cast<std::int16_t>(W(p, 1)));
    const bool good = size > 1 && c.ReceivePacket(receive.data, static_cast<std::int32_t>(size));
    CallValues& calls = c.Calls();
    calls.responseTime = static_cast<std::int16_t>((GetTicks() - c.SendTime()) / 6);
    if (good) {
        calls.receiveErrors = 0;
        return c.FindLabel(W(p, 2));
    }
    ++calls.receiveErrors;
    const int limit = agency != nullptr ? agency->Word(kAgencyErrorLimit) : 0;
    if (calls.receiveErrors > limit) return ScriptError(kErrTransmit);
    return p + 6;
}

ScriptPtr ParsePacket(CConnection& c, ScriptPtr p) {
    // Without a workstation the answer goes into the connection's own registers: a host
    // message is read before the transaction it answers is known.
    CWorkStation* ws = c.BoundWorkStation();
    if (ws != nullptr) ws->lock.Lock();
    const auto length = static_cast<std::size_t>(c.Calls().receivedLength);
    CPacket packet;
    BindPacket(packet, c);
    packet.ParsePacket(c.ReceiveBuffer().data, length, W(p, 1));
    if (ws != nullptr) ws->lock.Unlock();
    return p + 4;
}

ScriptPtr SendPacket(CConnection& c, ScriptPtr p) {
    c.SetSendTime(GetTicks());
    bool masked = false;
    if (CTransaction* t = CurrentTransactionOf(c))
        masked = (t->record[txn::kFlags] & txn::kFlagMasked) != 0 || t->keyFlag != 0;
    c.Write(c.SendBuffer().data, c.SendLength(), 0, masked);
    return p + 2;
}

}  // namespace

void GiveStatusName(CTransaction& t) {
    Byte name[256];
    LoadIndexedString(name, 850, t.Field16(txn::kStatus) + 1);
    t.SetText(txn::kResponse, txn::kResponseSlot, name);
}

ScriptPtr TransactionCommand(CConnection& c, std::uint16_t op, ScriptPtr p) {
    switch (op) {
        case 6:
            return MakePacket(c, p);
        case 11:
            return DummyAuth(c, p);
        case 19:
            return ReceivePacket(c, p);
        case 21:
            return ParsePacket(c, p);
        default:
            return SendPacket(c, p);
    }
}

}  // namespace orlen
