#include "transaction/transaction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/engine_state.h"
#include "base/platform.h"
#include "host.h"
#include "packet/amounts.h"
#include "packet/items.h"
#include "win32/clock.h"

namespace orlen {

namespace {

// The process-wide sequence counter: the number the last reset gave.
struct SequenceState {
    std::int16_t last = 0;
};

std::int16_t NextSequenceNumber() {
    auto& s = E().Module<SequenceState>();
    s.last = static_cast<std::int16_t>(s.last >= 9999 ? 1 : s.last + 1);
    return s.last;
}

}  // namespace

std::int16_t PeekNextSequenceNumber() {
    std::int16_t last = E().Module<SequenceState>().last;
    return static_cast<std::int16_t>(last >= 9999 ? 1 : last + 1);
}

CTransaction::CTransaction() { Reset(); }

CTransaction::CTransaction(const CTransaction& source, bool exact)
    : CStoredItem(), workStation(source.workStation), batch(source.batch), value(source.value) {
    Reset();
    std::memcpy(record, source.record, sizeof record);
    std::memcpy(scratch, source.scratch, sizeof scratch);
    keyFlag = exact ? source.keyFlag : 0;
    if (exact) {
        recordNumber = source.recordNumber;
        changeCallback = source.changeCallback;
        userData = source.userData;
        issuer = source.issuer;
        issuerSize = source.issuerSize;
        agency = source.agency;
        owner = source.owner;
    }
}

CTransaction::~CTransaction() { MemFree(ownedBlock); }

void CTransaction::Reset() {
    std::int16_t category = Field16(txn::kCategory), type = Field16(txn::kType);
    Byte presence = record[txn::kPresence];
    std::memset(record, 0, sizeof record);
    SetField16(txn::kCategory, category);
    SetField16(txn::kType, type);
    record[txn::kPresence] = presence;
    SetField16(txn::kSize, static_cast<std::int16_t>(txn::kRecordSize));
    SetField16(txn::kVersion, 0);
    recordNumber = -1;
    SetFieldU32(txn::kEntryClock, static_cast<std::uint32_t>(win32::clock::elapsed_ms()));
    SetField16(txn::kSequence, NextSequenceNumber());
    SetFieldU32(txn::kCreationTime, TimeNow());
}

int CTransaction::GetTransactionKey(Byte* out) {
    std::memset(out, 0, 8);
    Byte key[256] = {};
    if (!GetHost().GetTransactionPassword(key) || key[0] == 0 || key[0] > 8) return 0;
    std::memcpy(out, key, std::min<std::size_t>(8, key[0] + 1u));
    return 1;
}

void CTransaction::SetText(std::size_t offset, std::size_t slot, const char* text,
                           std::size_t length) {
    length = std::min(length, slot - 1);
    std::memmove(record + offset + 1, text, length);
    record[offset] = static_cast<Byte>(length);
}

int CTransaction::IssuerValue(std::size_t offset, int width) const {
    if (!issuer || offset + static_cast<std::size_t>(width) > static_cast<std::size_t>(issuerSize))
        return 0;
    if (width == 1) return issuer[offset];
    std::int16_t v;
    std::memcpy(&v, issuer + offset, 2);
    return v;
}

bool CTransaction::IsApproved() const {
    std::int16_t status = Field16(txn::kStatus);
    return status == kStatusApproved || status == kStatusSettled;
}

bool CTransaction::CheckRecordFields() {
    bool repaired = false;
    ItemTable table = ItemTableOf(kContextTransaction);
    for (int i = 0; i < table.count; ++i) {
        const ItemDescriptor& d = table.items[i];
        if (d.type == kItemPStr && record[d.offset] > d.width - 1) {
            record[d.offset] = 0;
            repaired = true;
        } else if (d.type == kItemAmount) {
            double v = Amount(d.offset);
            if (!(v < 9999999999.99)) {
                SetAmount(d.offset, 0);
                repaired = true;
            }
        }
    }
    struct Limit {
        std::size_t offset;
        std::int16_t max;
    };
    for (Limit l : {Limit{txn::kStatus, 9}, Limit{txn::kType, 6}, Limit{txn::kCategory, 6},
                    Limit{txn::kEntryMode, 4}, Limit{txn::kAvsMode, 3}}) {
        std::int16_t v = Field16(l.offset);
        if (v > l.max) {
            SetField16(l.offset, 0);
            repaired = true;
        }
    }
    return repaired;
}

}  // namespace orlen
