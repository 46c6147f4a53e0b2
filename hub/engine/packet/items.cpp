#include "packet/items.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

#include "packet/amounts.h"

namespace orlen {

namespace {

constexpr ItemDescriptor T(std::size_t offset, int width) {
    return {static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(width), kItemPStr};
}
constexpr ItemDescriptor N(std::size_t offset, int width, ItemType type) {
    return {static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(width), type};
}
constexpr ItemDescriptor I16(std::size_t offset) { return N(offset, 2, kItemInt16); }
constexpr ItemDescriptor I32(std::size_t offset) { return N(offset, 4, kItemInt32); }
constexpr ItemDescriptor Amt(std::size_t offset) { return N(offset, 8, kItemAmount); }
constexpr ItemDescriptor U8(std::size_t offset) { return N(offset, 1, kItemByte); }
constexpr ItemDescriptor Raw(std::size_t offset, int width) { return N(offset, width, kItemRaw); }

constexpr std::size_t Reg(int n) { return offsetof(ScriptRegisters, numeric) + 4 * (n - 1); }
constexpr std::size_t StrReg(int n) { return offsetof(ScriptRegisters, strings) + 32 * (n - 1); }

const ItemDescriptor kRegisters[] = {
    I32(Reg(1)),      I32(Reg(2)),      I32(Reg(3)),      I32(Reg(4)),      I32(Reg(5)),
    I32(Reg(6)),      I32(Reg(7)),      I32(Reg(8)),      I32(Reg(9)),      I32(Reg(10)),
    T(StrReg(1), 32), T(StrReg(2), 32), T(StrReg(3), 32), T(StrReg(4), 32), T(StrReg(5), 32),
    T(StrReg(6), 32), T(StrReg(7), 32), T(StrReg(8), 32), T(StrReg(9), 32),
};

const ItemDescriptor kMerchant[] = {
    T(9, 31),   T(40, 61),  T(101, 26), T(127, 3),  T(130, 10), T(140, 14), T(154, 7),
    T(161, 13), T(174, 6),  T(180, 6),  T(186, 12), T(198, 8),  T(206, 8),  T(214, 8),
    T(222, 8),  T(230, 16), T(246, 11), T(257, 17), T(320, 7),  T(327, 7),  T(274, 7),
    T(281, 4),  T(285, 3),  T(288, 7),  T(295, 11), T(308, 12),
};

// The batch record's pairs are a 32-bit count and, 4 bytes on, a double.
constexpr ItemDescriptor Pairs(std::size_t offset, int count) {
    return N(offset, count, kItemPairArray);
}
const ItemDescriptor kBatch[] = {
    I16(32),        T(36, 4),
    I32(60),        Amt(64),
    I32(72),        Amt(76),
    I16(26),        I32(96),
    Amt(100),       T(396, 5),
    T(401, 4),      T(405, 30),
    I32(120),       Amt(124),
    I32(84),        Amt(88),
    I32(368),       Amt(372),
    I32(380),       Amt(384),
    I16(28),        I32(168),
    Amt(908),       Pairs(108, 9),
    Pairs(216, 10), N(468, 10, kItemAmountArray),
    Pairs(548, 10), Pairs(668, 10),
    Pairs(788, 10), T(336, 32),
    I32(52),        I16(392),
};

const ItemDescriptor kServices[] = {
    T(113, 12), T(125, 4), T(129, 32), U8(28), T(417, 7), T(424, 7),
};

const ItemDescriptor kComm[] = {
    T(22, 32), T(58, 32),  T(94, 32),  I16(20),    T(166, 64),
    T(12, 2),  T(230, 17), T(247, 17), T(130, 32), T(278, 64),
};

#define CV(field) offsetof(CallValues, field)
const ItemDescriptor kCallValues[] = {
    T(CV(callDate), 7),       T(CV(callTime), 7),         Raw(CV(callDate) + 1, 4),
    Raw(CV(callTime) + 1, 4), I16(CV(packetsMade)),       I16(CV(receiveErrors)),
    I32(CV(grossCount)),      Amt(CV(grossAmount)),       I32(CV(netCount)),
    Amt(CV(netAmount)),       I16(CV(loopPosition)),      Raw(CV(callDate) + 5, 2),
    I16(CV(receivedLength)),  T(CV(dateText), 16),        T(CV(timeText), 16),
    T(CV(julianDate), 6),     Raw(CV(julianDate) + 3, 3), T(CV(zonedSettleAmount), 16),
    I16(CV(responseTime)),    I16(CV(lastBuiltLength)),
};
#undef CV

const ItemDescriptor kIssuer[] = {I16(2), U8(12)};

const ItemDescriptor kTransaction[] = {
    T(57, 31),
    T(88, 7),
    Amt(96),
    T(244, 7),
    T(391, 30),
    U8(55),
    T(356, 21),
    T(377, 10),
    T(209, 8),
    U8(217),
    I16(32),
    I16(44),
    U8(47),
    I16(48),
    I16(52),
    T(240, 4),
    T(251, 30),
    T(387, 4),
    Raw(324, 1),
    T(326, 16),
    T(342, 5),
    T(347, 3),
    Amt(316),
    T(350, 4),
    T(281, 13),
    T(192, 17),
    T(112, 80),
    I16(50),
    Raw(56, 1),
    I16(28),
    T(223, 7),
    T(230, 5),
    T(294, 7),
    T(301, 7),
    T(308, 5),
    Raw(313, 1),
    Raw(224, 4),
    T(235, 3),
    U8(46),
    I16(30),
    U8(54),
    Raw(91, 2),
    T(423, 13),
    T(436, 32),
    Amt(468),
    T(500, 6),
    Amt(508),
    Amt(516),
    T(532, 32),
    T(580, 32),
    T(628, 32),
    T(676, 32),
    Amt(524),
    Amt(572),
    Amt(620),
    Amt(668),
    Raw(224, 2),
    Raw(226, 2),
    Amt(104),
    U8(217),
    N(716, 8, kItemNone),
    I32(476),
    Raw(306, 2),
};
static_assert(std::size(kTransaction) == 63);
static_assert(sizeof(ScriptRegisters) == 328);

template <std::size_t n>
constexpr ItemTable Table(const ItemDescriptor (&items)[n]) {
    return {items, static_cast<int>(n)};
}

double LoadDouble(const std::uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
void StoreDouble(std::uint8_t* p, double v) { std::memcpy(p, &v, 8); }

void Put(ItemText& out, const char* text, std::size_t n) {
    n = std::min<std::size_t>(n, 255 - out.length);
    std::memcpy(out.chars + out.length, text, n);
    out.length = static_cast<std::uint8_t>(out.length + n);
}

void PutNumber(ItemText& out, std::int64_t value) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, value);
    Put(out, digits, static_cast<std::size_t>(r.ptr - digits));
}

void PutAmount(ItemText& out, double value, bool signLast) {
    char buffer[kAmountCharsMax];
    std::size_t n = FormatAmountChars(value, buffer);
    if (signLast && n > 0 && buffer[0] == '-') {
        std::memmove(buffer, buffer + 1, n - 1);
        buffer[n - 1] = '-';
    }
    Put(out, buffer, n);
}

// A decimal number: blanks first, an optional sign, digits up to the first other character.
std::int32_t ParseDecimal(const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && text[i] == ' ') ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

void FormatArray(const ItemRef& item, ItemText& out) {
    const ItemDescriptor& d = *item.descriptor;
    const std::uint8_t* p = item.data;
    int elements = d.type == kItemPairArray ? 2 * d.width : d.width;
    for (int e = 0; e < elements; ++e) {
        ItemText one;
        bool amount = d.type == kItemAmountArray || (d.type == kItemPairArray && e % 2 == 1);
        if (amount) {
            PutAmount(one, LoadDouble(p), false);
            p += 8;
        } else {
            PutNumber(one, LoadSigned(p, 4));
            p += 4;
        }
        if (out.length + one.length + 1 > 253) break;
        Put(out, one.chars, one.length);
        Put(out, " ", 1);
    }
}

void ParseArray(const ItemRef& item, const char* text, std::size_t length) {
    const ItemDescriptor& d = *item.descriptor;
    int elements = d.type == kItemPairArray ? 2 * d.width : d.width;
    std::size_t bytes = d.type == kItemPairArray    ? 12u * d.width
                        : d.type == kItemInt32Array ? 4u * d.width
                                                    : 8u * d.width;
    std::memset(item.data, 0, bytes);
    std::uint8_t* p = item.data;
    std::size_t i = 0;
    for (int e = 0; e < elements; ++e) {
        while (i < length && text[i] == ' ') ++i;
        if (i >= length) break;
        std::size_t start = i;
        while (i < length && text[i] != ' ') ++i;
        bool amount = d.type == kItemAmountArray || (d.type == kItemPairArray && e % 2 == 1);
        if (amount) {
            StoreDouble(p, ParseAmountText(text + start, i - start));
            p += 8;
        } else {
            StoreAtWidth(p, 4, ParseDecimal(text + start, i - start));
            p += 4;
        }
    }
}

}  // namespace

// Indexed by context; the gap at 7 has no record.
constexpr ItemTable detail::itemTables[] = {
    Table(kRegisters),  Table(kMerchant), Table(kBatch), Table(kServices),    Table(kComm),
    Table(kCallValues), Table(kIssuer),   {nullptr, 0},  Table(kTransaction),
};
static_assert(std::size(detail::itemTables) == detail::kItemTableCount);

void FormatItemValue(const ItemRef& item, std::uint8_t flags, ItemText& out) {
    out.length = 0;
    if (!item.descriptor) return;
    const ItemDescriptor& d = *item.descriptor;
    const std::uint8_t* p = item.data;
    switch (d.type) {
        case kItemPStr:
            if (p) {
                std::size_t slot = d.width ? d.width - 1u : 255u;
                Put(out, reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], slot));
            }
            break;
        case kItemCStr:
            if (p) {
                const void* end = std::memchr(p, 0, d.width);
                std::size_t n = end ? static_cast<const std::uint8_t*>(end) - p : d.width;
                Put(out, reinterpret_cast<const char*>(p), n);
            }
            break;
        case kItemInt16:
        case kItemInt32:
        case kItemByte:
            PutNumber(out, p ? (d.type == kItemByte ? p[0] : LoadSigned(p, d.width)) : 0);
            break;
        case kItemAmount:
            PutAmount(out, p ? LoadDouble(p) : 0.0, flags & 0x10);
            break;
        case kItemRaw:
            if (p) Put(out, reinterpret_cast<const char*>(p), d.width);
            break;
        case kItemBitFlag:
            if (p) Put(out, (p[0] & d.width) ? "1" : "0", 1);
            break;
        case kItemPairArray:
        case kItemInt32Array:
        case kItemAmountArray:
            if (p) FormatArray(item, out);
            break;
        default:
            break;
    }
}

void ParseItemValue(const ItemRef& item, const char* text, std::size_t length, std::uint8_t flags) {
    if (!item.descriptor || !item.data) return;
    const ItemDescriptor& d = *item.descriptor;
    std::uint8_t* p = item.data;
    switch (d.type) {
        case kItemPStr: {
            std::size_t n = std::min<std::size_t>(length, d.width ? d.width - 1u : 255u);
            std::memmove(p + 1, text, n);
            p[0] = static_cast<std::uint8_t>(n);
            break;
        }
        case kItemCStr:
            if (d.width > 0) {
                std::size_t n = std::min<std::size_t>(length, d.width - 1u);
                std::memmove(p, text, n);
                p[n] = 0;
            }
            break;
        case kItemInt16:
        case kItemInt32:
            StoreAtWidth(p, d.width, ParseDecimal(text, length));
            break;
        case kItemByte:
            p[0] = static_cast<std::uint8_t>(ParseDecimal(text, length));
            break;
        case kItemAmount: {
            double value = ParseAmountText(text, length);
            StoreDouble(p, (flags & 0x20) ? value * 0.01 : value);
            break;
        }
        case kItemRaw:
            std::memmove(p, text, std::min<std::size_t>(length, d.width));
            break;
        case kItemBitFlag:
            if (length > 0 && text[0] != ' ' && text[0] != '0')
                p[0] |= d.width;
            else
                p[0] &= static_cast<std::uint8_t>(~d.width);
            break;
        case kItemPairArray:
        case kItemInt32Array:
        case kItemAmountArray:
            ParseArray(item, text, length);
            break;
        default:
            break;
    }
}

std::int32_t ItemNumber(const ItemRef& item) {
    if (!item.descriptor || !item.data) return 0;
    switch (item.descriptor->type) {
        case kItemInt16:
            return LoadSigned(item.data, 2);
        case kItemInt32:
            return LoadSigned(item.data, 4);
        case kItemByte:
            return item.data[0];
        default:
            return 0;
    }
}

int ItemTextLength(const ItemRef& item) {
    if (!item.descriptor || !item.data) return 0;
    const ItemDescriptor& d = *item.descriptor;
    if (d.type == kItemPStr) return item.data[0];
    if (d.type == kItemCStr) {
        const void* end = std::memchr(item.data, 0, d.width);
        return end ? static_cast<int>(static_cast<const std::uint8_t*>(end) - item.data) : d.width;
    }
    return 0;
}

bool ItemIsTrue(const ItemRef& item) {
    if (!item.descriptor || !item.data) return false;
    const ItemDescriptor& d = *item.descriptor;
    switch (d.type) {
        case kItemInt16:
        case kItemInt32:
        case kItemByte:
            return ItemNumber(item) != 0;
        case kItemAmount:
            return LoadDouble(item.data) != 0.0;
        case kItemBitFlag:
            return (item.data[0] & d.width) != 0;
        case kItemPStr:
        case kItemCStr:
            return ItemTextLength(item) > 0;
        case kItemRaw:
            return item.data[0] != 0;
        default:
            return false;
    }
}

}  // namespace orlen
