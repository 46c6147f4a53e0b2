// The commands on the bound batch and its transactions, the end of a call and the file
// transfer's steps.
#include <cstring>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "packet/items.h"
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

constexpr std::size_t kWorkArea = 500;
constexpr std::uint16_t kDuplicateMarkItem = 0x0827, kApprovalCodeItem = 0x0804,
                        kReferenceItem = 0x0819;

ScriptPtr DummySettle(CConnection& c, ScriptPtr p) {
    if (CBatch* batch = c.BoundBatch())
        std::memcpy(batch->record + kBatchHostTotals, batch->record + kBatchAllItems,
                    kBatchPairSize);
    return p + 2;
}

ScriptPtr CloseBatch(CConnection& c, ScriptPtr p) {
    CWorkStation* ws = c.BoundWorkStation();
    if (ws != nullptr && ws->CurrentBatch() != nullptr) ws->CurrentBatch()->CloseFile();
    return p + 2;
}

ScriptPtr AccumTransmitTotals(CConnection& c, ScriptPtr p) {
    CWorkStation* ws = c.BoundWorkStation();
    if (ws == nullptr) return p + 2;
    LockHold hold(ws->lock);
    CTransaction* t = ws->CurrentTransaction();
    if (t == nullptr) return p + 2;
    const double total = t->Amount(txn::kTotal);
    CallValues& calls = c.Calls();
    ++calls.grossCount;
    calls.grossAmount += total;
    ++calls.netCount;
    calls.netAmount += t->Field16(txn::kType) == kTypeReturn ? -total : total;
    return p + 2;
}

// The item's text for the station's current transaction.
void TextOf(CConnection& c, std::uint16_t item, ItemText& out) {
    FormatItemValue(ResolveItem(c, item), 0, out);
}

bool SameText(const ItemText& a, const ItemText& b) {
    return CompareTextsNoCase(reinterpret_cast<const Byte*>(a.chars), a.length,
                              reinterpret_cast<const Byte*>(b.chars), b.length) == kMaskEqual;
}

bool SameAccount(const CTransaction& a, const CTransaction& b) {
    return CompareTextsNoCase(a.record + txn::kAccount + 1,
                              a.TextLength(txn::kAccount, txn::kAccountSlot),
                              b.record + txn::kAccount + 1,
                              b.TextLength(txn::kAccount, txn::kAccountSlot)) == kMaskEqual;
}

ScriptPtr DuplicateScan(CConnection& c, ScriptPtr p) {
    const std::uint16_t item = W(p, 1);
    if (FindItemDescriptor(item) == nullptr) return ScriptConfigError(kErrItem);
    const ItemRef ref = ResolveItem(c, item);
    if (ref.descriptor->type != kItemPStr) return nullptr;
    CWorkStation* ws = c.BoundWorkStation();
    CTransaction* current = ws != nullptr ? ws->CurrentTransaction() : nullptr;
    CBatch* batch = ws != nullptr ? ws->CurrentBatch() : nullptr;
    if (current == nullptr || batch == nullptr) return p + 6;
    ItemText mine;
    TextOf(c, item, mine);
    bool duplicate = false;
    for (CTransaction* other = batch->FirstTransaction(); other != nullptr && !duplicate;
         other = batch->NextTransaction(other)) {
        if (other == current || other->Amount(txn::kTotal) != current->Amount(txn::kTotal) ||
            !SameAccount(*other, *current))
            continue;
        ws->SetCurrentTransaction(other, other->record);
        ItemText theirs;
        TextOf(c, item, theirs);
        duplicate = SameText(mine, theirs);
    }
    ws->SetCurrentTransaction(current, current->record);
    if (duplicate) {
        StoreItemNumber(ResolveItem(c, kDuplicateMarkItem), 1);
        ParseItemValue(ResolveItem(c, kApprovalCodeItem), "", 0, 0);
        ParseItemValue(ResolveItem(c, kReferenceItem), "", 0, 0);
        current->SetField16(txn::kStatus, kStatusPending);
    }
    return p + 6;
}

ScriptPtr TransactionScan(CConnection& c, ScriptPtr p) {
    CWorkStation* ws = c.BoundWorkStation();
    CBatch* batch = ws != nullptr ? ws->CurrentBatch() : nullptr;
    if (batch == nullptr) return p + 12;
    for (CTransaction* t = batch->FirstTransaction(); t != nullptr; t = batch->NextTransaction(t)) {
        ws->SetCurrentTransaction(t, t->record);
        ItemText a;
        ItemText b;
        TextOf(c, W(p, 1), a);
        TextOf(c, W(p, 2), b);
        const std::uint16_t bit =
            CompareTextsNoCase(reinterpret_cast<const Byte*>(a.chars), a.length,
                               reinterpret_cast<const Byte*>(b.chars), b.length);
        if ((bit & W(p, 3)) != 0) return c.FindLabel(W(p, 4));
    }
    return p + 12;
}

ScriptPtr AbortScript(CConnection& c, ScriptPtr p) {
    GlobalScriptFlags() &= ~std::uint32_t{kScriptKeepCall};
    const Byte* text = p + 4;
    if (E().engineMode == 2) {
        c.SetDeadline(static_cast<std::int16_t>(W(p, 1)));
        SetProgressText(text);
        c.DropLine();
        while (!c.IsCancelled()) c.Idle();
        CloseProgressWindow();
        return nullptr;
    }
    c.AbortCall(text);
    return nullptr;
}

ScriptPtr FileTransfer(CConnection& c, ScriptPtr p) {
    Byte work[kWorkArea];
    std::int32_t length = 0;
    if (CWorkStation* ws = c.BoundWorkStation()) {
        LockHold hold(ws->lock);
        CTransaction* t = ws->CurrentTransaction();
        const int templateClass = t != nullptr ? TemplateClassOf(*t) : 1;
        if (const std::uint16_t templ = W(p, 6 + templateClass); templ != 0) {
            if (t != nullptr) t->StampDateTime(c.RunMode());
            CPacket packet;
            BindPacket(packet, c);
            length = packet.MakePacket(work, kWorkArea, templ);
            c.Calls().lastBuiltLength = static_cast<std::int16_t>(length);
        }
    }
    bool done = false;
    switch (W(p, 1)) {
        case 1:
        case 2:
            done = c.BeginTransfer(length > 0 ? work : nullptr, length);
            break;
        case 3:
            done = c.TransferData(work, length);
            break;
        default:
            done = c.TransferData(nullptr, 0);
            break;
    }
    if (done) return p + 28;
    if (W(p, 2) != 0) return c.FindLabel(W(p, 2));
    // The script goes on after the message: only a label ends the step's path.
    ScriptConfigError(kErrFileTransfer);
    return p + 28;
}

}  // namespace

ScriptPtr BatchCommand(CConnection& c, std::uint16_t op, ScriptPtr p) {
    switch (op) {
        case 13:
            return DummySettle(c, p);
        case 25:
            return AbortScript(c, p);
        case 28:
            return CloseBatch(c, p);
        case 29:
            return AccumTransmitTotals(c, p);
        case 30:
            return DuplicateScan(c, p);
        case 36:
            return FileTransfer(c, p);
        default:
            return TransactionScan(c, p);
    }
}

}  // namespace orlen
