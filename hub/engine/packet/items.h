#pragma once
// Item numbers: the 16-bit addresses through which scripts and packet templates reach the
// engine's records (context = high byte, index from 1 = low byte), the table of each context,
// and the conversions between an item's storage and its text.
#include <cstddef>
#include <cstdint>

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
ItemTable ItemTableOf(int context);
// The descriptor of an item number, null when the number names no field.
const ItemDescriptor* FindItemDescriptor(std::uint16_t item);

// An item resolved against its record: the descriptor (null: the item names nothing) and the
// field's storage (null: the record is not there).
struct ItemRef {
    const ItemDescriptor* descriptor = nullptr;
    std::uint8_t* data = nullptr;
};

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
std::int32_t ItemValueAtWidth(const ItemRef& item);
// Stores a number at the item's width (1, 2 or 4 bytes); other widths store nothing.
void StoreItemNumber(const ItemRef& item, std::int32_t value);
// The length that code 249 and `MoveLength` give: the length byte of a length-prefixed text,
// the character count of a zero-terminated text, 0 otherwise.
int ItemTextLength(const ItemRef& item);
// A conditional part's truth: a nonzero number or amount, a set flag bit, a non-empty text.
bool ItemIsTrue(const ItemRef& item);

}  // namespace orlen
