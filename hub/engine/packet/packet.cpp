#include "packet/packet.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/platform.h"
#include "base/pstring.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

// Sub-templates that a 252 parse directive chains to may name each other; this bounds the chain.
constexpr int kMaxParseDepth = 8;

struct Directive {
    std::uint8_t code;
    std::uint16_t item;
    std::uint8_t width;
    std::uint8_t flags;
    std::uint8_t extra;
    int tableId() const { return width | (flags << 8); }
};

Directive ReadDirective(const std::uint8_t* p) {
    return {p[0], static_cast<std::uint16_t>(p[1] | (p[2] << 8)), p[3], p[4], p[5]};
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Walks a 'PckT' table's entries while they lie inside the resource; the visitor returns true
// to stop.
template <class Visit>
void ForEachCodeEntry(int tableId, Visit&& visit) {
    int size = 0;
    const std::uint8_t* table =
        GetPluginResource("PckT", static_cast<std::int16_t>(tableId), &size);
    if (!table || size < 2) return;
    int count = static_cast<std::int16_t>(Le16(table));
    std::size_t offset = 2, limit = static_cast<std::size_t>(size);
    for (int i = 0; i < count && offset + 3 <= limit; ++i) {
        const std::uint8_t* entry = table + offset;
        std::size_t length = entry[2];
        if (offset + 3 + length > limit) return;
        if (visit(static_cast<std::int16_t>(Le16(entry)), entry + 2)) return;
        offset += (3 + length + 1) & ~std::size_t{1};
    }
}

bool EqualNoCase(const std::uint8_t* text, const char* other, std::size_t length) {
    if (text[0] != length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::toupper(text[1 + i]) != std::toupper(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

void Upper(ItemText& t) {
    for (int i = 0; i < t.length; ++i)
        t.chars[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t.chars[i])));
}

void KeepDigits(ItemText& t, bool keepMinus) {
    int n = 0;
    for (int i = 0; i < t.length; ++i) {
        char c = t.chars[i];
        if ((c >= '0' && c <= '9') || (keepMinus && c == '-')) t.chars[n++] = c;
    }
    t.length = static_cast<std::uint8_t>(n);
}

void Trim(ItemText& t) {
    int start = 0, end = t.length;
    while (start < end && static_cast<unsigned char>(t.chars[start]) <= ' ') ++start;
    while (end > start && static_cast<unsigned char>(t.chars[end - 1]) <= ' ') --end;
    std::memmove(t.chars, t.chars + start, static_cast<std::size_t>(end - start));
    t.length = static_cast<std::uint8_t>(end - start);
}

// Flags 0x01 (left-align) and 0x02 (right-align) pad to the width, with "0" under 0x04; a
// longer text keeps its first width characters.
void Pad(ItemText& t, int width, std::uint8_t flags) {
    if (!(flags & 0x03)) return;
    if (t.length >= width) {
        t.length = static_cast<std::uint8_t>(width);
        return;
    }
    char fill = (flags & 0x04) ? '0' : ' ';
    int pad = width - t.length;
    if (flags & 0x01) {
        std::memset(t.chars + t.length, fill, static_cast<std::size_t>(pad));
    } else {
        std::memmove(t.chars + pad, t.chars, t.length);
        std::memset(t.chars, fill, static_cast<std::size_t>(pad));
    }
    t.length = static_cast<std::uint8_t>(width);
}

void Fit(ItemText& t, int type, const Directive& d) {
    if ((type == kItemPStr || type == kItemCStr || type == kItemRaw) && (d.flags & 0x10)) Upper(t);
    if (type == kItemAmount && (d.flags & 0x08)) KeepDigits(t, d.flags & 0x10);
    Pad(t, d.width, d.flags);
}

void SetDecimal(ItemText& t, int value) {
    t.length = 0;
    char digits[16];
    int n = 0;
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do digits[n++] = static_cast<char>('0' + v % 10);
    while (v /= 10);
    if (value < 0) digits[n++] = '-';
    while (n > 0) t.chars[t.length++] = digits[--n];
}

// The output of a build: stops taking bytes once the buffer is full.
struct Output {
    std::uint8_t* buffer;
    std::size_t capacity;
    std::size_t length = 0;
    bool full() const { return length >= capacity; }
    void Put(std::uint8_t byte) {
        if (length < capacity) buffer[length++] = byte;
    }
    void Put(const char* text, std::size_t n) {
        n = std::min(n, capacity - length);
        std::memcpy(buffer + length, text, n);
        length += n;
    }
};

// The last width characters of a fitted text (all of it when the width is 0 or it is shorter).
void PutTail(Output& out, const ItemText& t, int width) {
    std::size_t start =
        (width == 0 || t.length <= width) ? 0 : t.length - static_cast<std::size_t>(width);
    out.Put(t.chars + start, t.length - start);
}

}  // namespace

const std::uint8_t* CodeTableText(int tableId, std::int32_t code) {
    const std::uint8_t* exact = nullptr;
    const std::uint8_t* fallback = nullptr;
    ForEachCodeEntry(tableId, [&](std::int32_t entryCode, const std::uint8_t* text) {
        if (entryCode == code)
            exact = text;
        else if (entryCode == 0 && !fallback)
            fallback = text;
        return exact != nullptr;
    });
    return exact ? exact : fallback;
}

bool CodeTableCode(int tableId, const char* text, std::size_t length, std::int32_t& code) {
    bool found = false;
    ForEachCodeEntry(tableId, [&](std::int32_t entryCode, const std::uint8_t* entryText) {
        if (!EqualNoCase(entryText, text, length)) return false;
        code = entryCode;
        found = true;
        return true;
    });
    return found;
}

void CPacket::Bind(ScriptRegisters* registers, std::uint8_t* merchant, std::uint8_t* batchRecord,
                   std::uint8_t* services, std::uint8_t* communications, CallValues* callValues,
                   std::uint8_t* issuer, CTransaction* transaction) {
    workStation_ = nullptr;
    std::fill(std::begin(records_), std::end(records_), nullptr);
    records_[kContextRegisters] = reinterpret_cast<std::uint8_t*>(registers);
    records_[kContextMerchant] = merchant;
    records_[kContextBatch] = batchRecord;
    records_[kContextServices] = services;
    records_[kContextComm] = communications;
    records_[kContextCall] = reinterpret_cast<std::uint8_t*>(callValues);
    records_[kContextIssuer] = issuer;
    BindTransaction(transaction);
}

void CPacket::BindTransaction(CTransaction* transaction) {
    records_[kContextTransaction] = transaction ? transaction->record : nullptr;
    auto* calls = reinterpret_cast<CallValues*>(records_[kContextCall]);
    if (!transaction || !calls) return;
    std::uint32_t when = transaction->FieldU32(txn::kStampValue);
    if (when == 0) when = transaction->FieldU32(txn::kCreationTime);
    CallDateValues call{calls->callDate, calls->callTime, calls->dateText, calls->timeText,
                        nullptr};
    FormatDateTimeFields(when, nullptr, nullptr, &call);
}

void CPacket::SetRecord(int context, std::uint8_t* record) {
    if (context >= 0 && context < kContexts) records_[context] = record;
}

std::uint8_t* StationRecord(const CWorkStation& workStation, int context) {
    if (context < 0 || context >= CWorkStation::kContexts) return nullptr;
    if (context == kContextRegisters) return workStation.Registers();
    return workStation.context[context];
}

std::uint8_t* CPacket::Record(int context) const {
    if (workStation_) return StationRecord(*workStation_, context);
    if (context < 0 || context >= kContexts) return nullptr;
    return records_[context];
}

ItemRef CPacket::GetItem(std::uint16_t item) const { return ItemInRecord(item, Record(item >> 8)); }

std::int32_t CPacket::MakePacket(std::uint8_t* buffer, std::size_t capacity, int templateNumber) {
    int size = 0;
    const std::uint8_t* tmpl =
        GetPluginResource("PacK", static_cast<std::int16_t>(templateNumber), &size);
    if (!tmpl) return 0;
    return Build(tmpl, static_cast<std::size_t>(size), buffer, capacity);
}

std::int32_t CPacket::Build(const std::uint8_t* tmpl, std::size_t tmplSize, std::uint8_t* buffer,
                            std::size_t capacity) {
    Output out{buffer, capacity};
    std::size_t i = 0;
    bool skipping = false;
    while (i < tmplSize && !out.full()) {
        std::uint8_t byte = tmpl[i];
        if (byte < kDirNone) {
            if (byte != 0 && !skipping) out.Put(static_cast<std::uint8_t>(byte & 0x7F));
            ++i;
            continue;
        }
        if (i + 6 > tmplSize) break;
        Directive d = ReadDirective(tmpl + i);
        i += 6;
        if (skipping) {
            skipping = d.code != kDirEndIf;
            continue;
        }
        if (d.code == kDirEnd) break;
        ItemRef item = GetItem(d.item);
        ItemText text;
        switch (d.code) {
            case kDirLength:
                SetDecimal(text, ItemTextLength(item));
                Fit(text, item.descriptor ? item.descriptor->type : int{kItemNone}, d);
                PutTail(out, text, d.width);
                break;
            case kDirNumber: {
                auto value = static_cast<std::uint32_t>(ItemNumber(item));
                for (int b = std::min<int>(d.width, 4) - 1; b >= 0; --b)
                    out.Put(static_cast<std::uint8_t>(value >> (8 * b)));
                break;
            }
            case kDirIf:
                skipping = !ItemIsTrue(item);
                break;
            case kDirTable:
                if (const std::uint8_t* entry = CodeTableText(d.tableId(), ItemValueAtWidth(item)))
                    out.Put(reinterpret_cast<const char*>(entry + 1), entry[0]);
                break;
            case kDirText:
                FormatItemValue(item, d.flags, text);
                Fit(text, item.descriptor ? item.descriptor->type : int{kItemNone}, d);
                PutTail(out, text, d.width);
                break;
            default:
                break;
        }
    }
    return static_cast<std::int32_t>(out.length);
}

const std::uint8_t* CPacket::ParsePacket(const std::uint8_t* data, std::size_t length,
                                         int templateNumber) {
    int size = 0;
    const std::uint8_t* tmpl =
        GetPluginResource("PpcK", static_cast<std::int16_t>(templateNumber), &size);
    if (!tmpl) return data;
    return Parse(tmpl, static_cast<std::size_t>(size), data, length);
}

const std::uint8_t* CPacket::Parse(const std::uint8_t* tmpl, std::size_t tmplSize,
                                   const std::uint8_t* data, std::size_t length) {
    const std::uint8_t* p = data;
    if (length > 0 && data[0] == 0x02) ++p;
    return ParseFields(tmpl, tmplSize, p, data + length, 0);
}

const std::uint8_t* CPacket::ParseFields(const std::uint8_t* tmpl, std::size_t tmplSize,
                                         const std::uint8_t* p, const std::uint8_t* end,
                                         int depth) {
    for (std::size_t i = 0; i + 6 <= tmplSize; i += 6) {
        Directive d = ReadDirective(tmpl + i);
        if (d.code == kDirEnd) break;
        if (d.code != kDirText && d.code != kDirTable && d.code != kDirIf) continue;

        // The field's extent: a fixed length, or up to a delimiter (or the end-of-text
        // character), after which parsing goes on.
        std::size_t fixed = 0;
        std::uint8_t delimiter = 0;
        bool delimited;
        if (d.code == kDirText) {
            delimited = d.width == 0;
            fixed = d.width;
            delimiter = d.extra;
        } else {
            delimited = (d.extra & 0x80) != 0;
            fixed = d.extra & 0x7F;
            delimiter = d.extra & 0x7F;
        }
        const std::uint8_t* field = p;
        std::size_t fieldLength;
        if (delimited) {
            if (delimiter == 0) return nullptr;
            const std::uint8_t* q = p;
            while (q < end && *q != delimiter && *q != endOfText_) ++q;
            if (q == end || q - p > 255) return nullptr;
            fieldLength = static_cast<std::size_t>(q - p);
            p = q + 1;
        } else {
            fieldLength = std::min<std::size_t>(fixed, static_cast<std::size_t>(end - p));
            p += fieldLength;
        }

        ItemText text;
        text.length = static_cast<std::uint8_t>(fieldLength);
        std::memcpy(text.chars, field, fieldLength);
        if (d.code == kDirText) {
            if (d.flags & 0x08) KeepDigits(text, false);
            if (d.flags & 0x40) Trim(text);
            Pad(text, d.width, d.flags);
            if (d.item != 0 && (text.length > 0 || !(d.flags & 0x80)))
                ParseItemValue(GetItem(d.item), text.chars, text.length, d.flags);
            continue;
        }
        std::int32_t code = 0;
        bool found = CodeTableCode(d.tableId(), text.chars, text.length, code);
        if (d.code == kDirTable) {
            if (found) StoreItemNumber(GetItem(d.item), code);
            continue;
        }
        if (!found && !CodeTableCode(d.tableId(), "", 0, code)) continue;
        if (depth + 1 >= kMaxParseDepth) return nullptr;
        int size = 0;
        const std::uint8_t* sub = GetPluginResource("PpcK", static_cast<std::int16_t>(code), &size);
        if (!sub) continue;
        p = ParseFields(sub, static_cast<std::size_t>(size), p, end, depth + 1);
        if (!p) return nullptr;
    }
    return p;
}

void CPacket::ItemToText(std::uint8_t* text, std::uint16_t item, int tableId) const {
    ItemRef ref = GetItem(item);
    text[0] = 0;
    if (tableId != 0) {
        if (const std::uint8_t* entry = CodeTableText(tableId, ItemValueAtWidth(ref)))
            std::memcpy(text, entry, entry[0] + 1u);
        return;
    }
    ItemText t;
    FormatItemValue(ref, 0, t);
    text[0] = t.length;
    std::memcpy(text + 1, t.chars, t.length);
}

int CPacket::TextToItem(const std::uint8_t* text, std::uint16_t item, int tableId) const {
    ItemRef ref = GetItem(item);
    const char* chars = reinterpret_cast<const char*>(text + 1);
    if (tableId != 0) {
        std::int32_t code = 0;
        bool found = CodeTableCode(tableId, chars, text[0], code);
        StoreItemNumber(ref, found ? code : 0);
        return found ? 0 : 1;
    }
    ParseItemValue(ref, chars, text[0], 0);
    return 0;
}

namespace {

// The issuer's text item of a transaction, through a packet bound to its station, batch and
// issuer.
void IssuerText(CTransaction& transaction, std::uint16_t item, Byte* text) {
    CPacket packet;
    if (CWorkStation* station = transaction.workStation) {
        packet.Bind(reinterpret_cast<ScriptRegisters*>(station->Registers()),
                    station->MerchantRecord(),
                    transaction.batch ? transaction.batch->record : nullptr,
                    station->ServicesRecord(), station->CommRecord(),
                    reinterpret_cast<CallValues*>(station->context[kContextCall]), nullptr, nullptr);
    }
    packet.SetRecord(kContextIssuer, const_cast<Byte*>(transaction.issuer));
    packet.SetRecord(kContextTransaction, transaction.record);
    packet.ItemToText(text, item, 0);
}

}  // namespace

// The transaction, below the packets, renders its issuer text through its routine.
[[maybe_unused]] const bool g_issuerTextInPlace = (IssuerTextRoutine() = IssuerText, true);

}  // namespace orlen
