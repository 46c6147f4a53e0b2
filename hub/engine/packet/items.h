#pragma once
// Item numbers: the 16-bit addresses through which scripts and packet templates reach the
// engine's records (context = high byte, index from 1 = low byte), the table of each context,
// and the conversions between an item's storage and its text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "packet/call_values.h"

namespace orlen {

enum ItemType : std::uint8_t {
    kItemPStr = 0,  // length-prefixed text; width = slot size with the length byte
    kItemCStr = 1,  // zero-terminated text
    kItemInt16 = 2,
    kItemInt32 = 3,
    kItemAmount = 4,     // double
    kItemRaw = 5,        // width bytes as they are
    kItemByte = 6,       // 8-bit number
    kItemBitFlag = 7,    // one byte; width = mask
    kItemNone = 8,       // binary, no text form
    kItemPairArray = 9,  // width pairs of (32-bit count, double amount)
    kItemInt32Array = 10,
    kItemAmountArray = 11,
};

struct ItemDescriptor {
    std::uint16_t offset;
    std::uint8_t width;
    std::uint8_t type;
};

enum ItemContext : int {
    kContextRegisters = 0,
    kContextMerchant = 1,
    kContextBatch = 2,
    kContextServices = 3,
    kContextComm = 4,
    kContextCall = 5,
    kContextIssuer = 6,
    kContextTransaction = 8,
};

// A context's table and its count; an empty table (count 0) for a context without a record.
struct ItemTable {
    const ItemDescriptor* items;
    int count;
};
// Scripts resolve an item for nearly every instruction: the look-ups are inline.
namespace detail {
inline constexpr int kItemTableCount = kContextTransaction + 1;
extern const ItemTable itemTables[kItemTableCount];
}  // namespace detail

inline ItemTable ItemTableOf(int context) {
    return context >= 0 && context < detail::kItemTableCount ? detail::itemTables[context]
                                                             : ItemTable{nullptr, 0};
}
// The descriptor of an item number, null when the number names no field.
inline const ItemDescriptor* FindItemDescriptor(std::uint16_t item) {
    const ItemTable table = ItemTableOf(item >> 8);
    const int index = item & 0xFF;
    if (index == 0 || index > table.count) return nullptr;
    return &table.items[index - 1];
}

// A number of 1, 2 or 4 bytes (sign-extended); 0 for other widths.
inline std::int32_t LoadSigned(const std::uint8_t* p, int width) {
    switch (width) {
        case 1:
            return static_cast<std::int8_t>(p[0]);
        case 2: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
            return 0;
    }
}
// Stores a number in 1, 2 or 4 bytes; other widths store nothing.
inline void StoreAtWidth(std::uint8_t* p, int width, std::int32_t value) {
    switch (width) {
        case 1:
            p[0] = static_cast<std::uint8_t>(value);
            break;
        case 2: {
            auto v = static_cast<std::int16_t>(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 4:
            std::memcpy(p, &value, 4);
            break;
        default:
            break;
    }
}

// An item resolved against its record: the descriptor (null: the item names nothing) and the
// field's storage (null: the record is not there).
struct ItemRef {
    const ItemDescriptor* descriptor = nullptr;
    std::uint8_t* data = nullptr;
};

// The item in `record`, the record of its context (item >> 8), which may be null.
inline ItemRef ItemInRecord(std::uint16_t item, std::uint8_t* record) {
    ItemRef ref;
    ref.descriptor = FindItemDescriptor(item);
    if (ref.descriptor != nullptr && record != nullptr) ref.data = record + ref.descriptor->offset;
    return ref;
}

// A text of up to 255 characters built by the formatters (a length-prefixed string's shape
// without the fixed slot).
struct ItemText {
    std::uint8_t length = 0;
    char chars[255];
};

// The item's text from its type's formatter; the "missing" text when the record is absent.
// Flag 0x10 moves an amount's minus sign to its end.
void FormatItemValue(const ItemRef& item, std::uint8_t flags, ItemText& out);
// Stores a text through the item's type's parser; flag 0x20 takes an amount in hundredths.
// Texts are cut to their slot. Nothing happens for an item without storage.
void ParseItemValue(const ItemRef& item, const char* text, std::size_t length, std::uint8_t flags);
// The number of a 16-bit, 32-bit or 8-bit item (sign-extended); 0 for other types or no storage.
std::int32_t ItemNumber(const ItemRef& item);
// The value read at the item's width (1, 2 or 4 bytes, sign-extended); 0 for other widths.
inline std::int32_t ItemValueAtWidth(const ItemRef& item) {
    if (!item.descriptor || !item.data) return 0;
    return LoadSigned(item.data, item.descriptor->width);
}
// Stores a number at the item's width (1, 2 or 4 bytes); other widths store nothing.
inline void StoreItemNumber(const ItemRef& item, std::int32_t value) {
    if (!item.descriptor || !item.data) return;
    StoreAtWidth(item.data, item.descriptor->width, value);
}
// The length that code 249 and `MoveLength` give: the length byte of a length-prefixed text,
// the character count of a zero-terminated text, 0 otherwise.
int ItemTextLength(const ItemRef& item);
// A conditional part's truth: a nonzero number or amount, a set flag bit, a non-empty text.
bool ItemIsTrue(const ItemRef& item);

}  // namespace orlen
