// The script commands. Each handler reads its operands at fixed byte offsets of its
// instruction (the interpreter has checked that the whole instruction lies in the script) and
// returns where execution goes on.
#include "script/commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "agency/agency.h"
#include "host.h"
#include "packet/items.h"
#include "packet/packet.h"
#include "script/script.h"
#include "setup/workstation.h"

namespace orlen {

namespace {

std::uint16_t W(ScriptPtr p, int word) { return ScriptWord(p + 2 * word); }
std::uint32_t L(ScriptPtr p, int word) { return ScriptLong(p + 2 * word); }

std::uint16_t MaskBit(int comparison) {
    return comparison < 0 ? kMaskLess : comparison == 0 ? kMaskEqual : kMaskGreater;
}

// The length-prefixed text of an item; false when the item is not one.
bool ItemPStr(const ItemRef& item, const Byte*& chars, std::size_t& length) {
    if (item.descriptor == nullptr || item.data == nullptr || item.descriptor->type != kItemPStr)
        return false;
    length = item.data[0];
    if (item.descriptor->width > 0 && length >= item.descriptor->width)
        length = item.descriptor->width - 1;
    chars = item.data + 1;
    return true;
}

// Goes to the label when the comparison's bit is in the mask.
ScriptPtr Branch(CConnection& c, std::uint16_t bit, std::uint16_t mask, std::uint16_t label,
                 ScriptPtr next) {
    return (bit & mask) != 0 ? c.FindLabel(label) : next;
}

}  // namespace

void BindPacket(CPacket& packet, CConnection& c) {
    if (CWorkStation* ws = c.BoundWorkStation()) {
        packet.SetWorkStation(ws);
    } else {
        packet.Bind(&c.Registers(), nullptr, nullptr, nullptr, nullptr, &c.Calls(), nullptr,
                    nullptr);
    }
    if (CAgency* agency = c.BoundAgency()) packet.SetEndOfText(agency->entry[kAgencyEndOfText]);
}

// As a packet bound by BindPacket would resolve it, without making one for every look-up.
ItemRef ResolveItem(CConnection& c, std::uint16_t item) {
    const int context = item >> 8;
    std::uint8_t* record = nullptr;
    if (const CWorkStation* ws = c.BoundWorkStation())
        record = StationRecord(*ws, context);
    else if (context == kContextRegisters)
        record = reinterpret_cast<std::uint8_t*>(&c.Registers());
    else if (context == kContextCall)
        record = reinterpret_cast<std::uint8_t*>(&c.Calls());
    return ItemInRecord(item, record);
}

std::uint16_t CompareTextsNoCase(const Byte* a, std::size_t aLength, const Byte* b,
                                 std::size_t bLength) {
    const std::size_t n = aLength < bLength ? aLength : bLength;
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::toupper(a[i]);
        const int y = std::toupper(b[i]);
        if (x != y) return MaskBit(x < y ? -1 : 1);
    }
    return MaskBit(aLength < bLength ? -1 : aLength > bLength ? 1 : 0);
}

std::int16_t DummyAuthStatus(double total) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", total);
    switch (text[std::strlen(text) - 1]) {
        case '2':
            return 2;
        case '3':
            return 3;
        case '4':
            return 4;
        case '5':
            return 7;
        default:
            return 1;
    }
}

namespace {

struct Handlers {
    static ScriptPtr Flush(CConnection& c, ScriptPtr p) {
        const auto ticks = static_cast<std::int16_t>(W(p, 1));
        c.SetDeadline(ticks);
        c.WaitTicks(ticks, [&c] { return !c.IsCancelled(); });
        return p + 4;
    }

    static ScriptPtr Pause(CConnection& c, ScriptPtr p) {
        c.SetDeadline(static_cast<std::int16_t>(W(p, 1)));
        while (!c.IsCancelled()) c.Idle();
        return p + 4;
    }

    static ScriptPtr Say(CConnection& c, ScriptPtr p, std::size_t size) {
        c.Write(p + 3, p[2], 0, false);
        return p + size;
    }

    static ScriptPtr Exec(CConnection& c, ScriptPtr p) {
        ScriptPtr back = c.RunExec(static_cast<std::int16_t>(W(p, 1)));
        return back == nullptr ? nullptr : p + 4;
    }

    // Waits for a text; the window keeps the last n characters seen, in capitals.
    static ScriptPtr See(CConnection& c, ScriptPtr p, std::size_t size) {
        c.SetDeadline(static_cast<std::int16_t>(W(p, 1)));
        const std::size_t n = p[6];
        Byte pattern[256];
        for (std::size_t i = 0; i < n; ++i) pattern[i] = static_cast<Byte>(std::toupper(p[7 + i]));
        Byte window[256];
        std::size_t have = 0;
        while (!c.IsCancelled()) {
            if (n > 0 && have == n) {
                std::memmove(window, window + 1, n - 1);
                --have;
            }
            std::int32_t got = static_cast<std::int32_t>(n - have);
            if (c.Read(window + have, got, 0, {}) != 0) got = 0;
            for (std::int32_t i = 0; i < got; ++i)
                window[have + i] = static_cast<Byte>(std::toupper(window[have + i] & 0x7F));
            have += static_cast<std::size_t>(got);
            if (have == n && std::memcmp(window, pattern, n) == 0) return c.FindLabel(W(p, 2));
            if (got == 0) c.Idle();
        }
        return p + size;
    }

    static ScriptPtr CharIf(CConnection& c, ScriptPtr p, std::size_t size) {
        const Byte* chars = nullptr;
        std::size_t length = 0;
        if (!ItemPStr(ResolveItem(c, W(p, 2)), chars, length)) return p + size;
        const std::size_t n = p[8];
        const Byte* literal = p + 9;
        const std::size_t common = length < n ? length : n;
        int comparison = std::memcmp(chars, literal, common);
        if (comparison == 0 && common < n) comparison = -1;
        return Branch(c, MaskBit(comparison), W(p, 3), W(p, 1), p + size);
    }

    static ScriptPtr Message(ScriptPtr p, std::size_t size) {
        SetProgressText(p + 2);
        return p + size;
    }

    static ScriptPtr NumIf(CConnection& c, ScriptPtr p) {
        const ItemRef item = ResolveItem(c, W(p, 2));
        const auto value = static_cast<std::uint32_t>(ItemValueAtWidth(item));
        const std::uint32_t operand = L(p, 4);
        const int comparison = value < operand ? -1 : value > operand ? 1 : 0;
        return Branch(c, MaskBit(comparison), W(p, 3), W(p, 1), p + 12);
    }

    static ScriptPtr SetNumeric(CConnection& c, ScriptPtr p) {
        StoreItemNumber(ResolveItem(c, W(p, 1)), static_cast<std::int32_t>(L(p, 2)));
        return p + 8;
    }

    // Only a text or raw field has its width in bytes: other items take nothing.
    static ScriptPtr SetString(CConnection& c, ScriptPtr p, std::size_t size) {
        const ItemRef item = ResolveItem(c, W(p, 1));
        if (item.descriptor == nullptr || item.data == nullptr || item.descriptor->width == 0 ||
            (item.descriptor->type != kItemPStr && item.descriptor->type != kItemRaw))
            return p + size;
        std::size_t length = p[4];
        const std::size_t slot = item.descriptor->width;
        if (length > slot - 1) length = slot - 1;
        item.data[0] = static_cast<Byte>(length);
        std::memcpy(item.data + 1, p + 5, length);
        return p + size;
    }

    static ScriptPtr Calc(CConnection& c, ScriptPtr p) {
        const ItemRef item = ResolveItem(c, W(p, 1));
        const auto value = static_cast<std::uint32_t>(ItemValueAtWidth(item));
        const std::uint32_t operand = L(p, 3);
        std::uint32_t result = value;
        switch (W(p, 2)) {
            case 0:
                result = value + operand;
                break;
            case 1:
                result = value - operand;
                break;
            case 2:
                result = value * operand;
                break;
            case 3:
                if (operand == 0) return ScriptConfigError(kErrUnsupported);
                result = value / operand;
                break;
            default:
                break;
        }
        StoreItemNumber(item, static_cast<std::int32_t>(result));
        return p + 10;
    }

    // The entries are See instructions; the first word that is not one ends the list and is
    // where a time-out goes on.
    static ScriptPtr MultSee(CConnection& c, ScriptPtr p, ScriptPtr end) {
        struct Entry {
            std::uint16_t label;
            const Byte* text;
            std::size_t length;
        };
        constexpr std::size_t kEntries = 10, kLongest = 31;
        Entry entries[kEntries];
        std::size_t count = 0;
        std::size_t n = 0;
        ScriptPtr at = p + 4;
        while (end - at >= 2 && W(at, 0) == 8) {
            if (end - at < 7 || count == kEntries) return ScriptConfigError(kErrUnsupported);
            const std::size_t length = at[6];
            if (length > kLongest || std::size_t(end - at) < 7 + length)
                return ScriptConfigError(kErrUnsupported);
            entries[count++] = {W(at, 2), at + 7, length};
            if (length > n) n = length;
            at += (7 + length + 1) & ~std::size_t{1};
        }
        c.SetDeadline(static_cast<std::int16_t>(W(p, 1)));
        Byte window[kLongest];
        std::size_t have = 0;
        while (!c.IsCancelled()) {
            if (n > 0 && have == n) {
                std::memmove(window, window + 1, n - 1);
                --have;
            }
            std::int32_t got = static_cast<std::int32_t>(n - have);
            if (c.Read(window + have, got, 0, {}) != 0) got = 0;
            for (std::int32_t i = 0; i < got; ++i)
                window[have + i] = static_cast<Byte>(std::toupper(window[have + i] & 0x7F));
            have += static_cast<std::size_t>(got);
            if (n > 0 && have == n) {
                for (std::size_t e = 0; e < count; ++e) {
                    std::size_t i = 0;
                    while (i < entries[e].length && window[i] == std::toupper(entries[e].text[i]))
                        ++i;
                    if (i == entries[e].length) return c.FindLabel(entries[e].label);
                }
            }
            if (got == 0) c.Idle();
        }
        return at;
    }

    static ScriptPtr SayItem(CConnection& c, ScriptPtr p) {
        if (FindItemDescriptor(W(p, 1)) == nullptr) return ScriptConfigError(kErrItem);
        const Byte* chars = nullptr;
        std::size_t length = 0;
        if (!ItemPStr(ResolveItem(c, W(p, 1)), chars, length)) return nullptr;
        c.Write(chars, static_cast<std::int32_t>(length), 0, false);
        return p + 4;
    }

    static ScriptPtr Move(CConnection& c, ScriptPtr p) {
        ItemText text;
        FormatItemValue(ResolveItem(c, W(p, 2)), 0, text);
        ParseItemValue(ResolveItem(c, W(p, 1)), text.chars, text.length, 0);
        return p + 8;
    }

    static ScriptPtr SerialReset(CConnection& c, ScriptPtr p) {
        const SerialConfig from = c.LineConfig();
        c.SetLineParameters(from, c.LineConfig(), W(p, 1));
        return p + 4;
    }

    static ScriptPtr StrStrIf(CConnection& c, ScriptPtr p) {
        const Byte* b = nullptr;
        std::size_t bLength = 0;
        if (!ItemPStr(ResolveItem(c, W(p, 4)), b, bLength)) return p + 10;
        ItemText a;
        FormatItemValue(ResolveItem(c, W(p, 2)), 0, a);
        const std::uint16_t bit =
            CompareTextsNoCase(reinterpret_cast<const Byte*>(a.chars), a.length, b, bLength);
        return Branch(c, bit, W(p, 3), W(p, 1), p + 10);
    }

    static ScriptPtr ConCat(CConnection& c, ScriptPtr p, std::size_t size) {
        const ItemRef destination = ResolveItem(c, W(p, 1));
        ItemText text;
        FormatItemValue(destination, 0, text);
        std::size_t length = text.length;
        auto append = [&](const char* chars, std::size_t n) {
            if (n > sizeof text.chars - length) n = sizeof text.chars - length;
            std::memcpy(text.chars + length, chars, n);
            length += n;
        };
        if (W(p, 2) != 0) {
            ItemText source;
            FormatItemValue(ResolveItem(c, W(p, 2)), 0, source);
            append(source.chars, source.length);
        }
        append(reinterpret_cast<const char*>(p + 9), p[8]);
        ParseItemValue(destination, text.chars, length, 0);
        return p + size;
    }

    static ScriptPtr MoveLength(CConnection& c, ScriptPtr p) {
        StoreItemNumber(ResolveItem(c, W(p, 1)), ItemTextLength(ResolveItem(c, W(p, 2))));
        return p + 8;
    }

    static ScriptPtr StringIf(CConnection& c, ScriptPtr p, std::size_t size) {
        const Byte* chars = nullptr;
        std::size_t length = 0;
        if (!ItemPStr(ResolveItem(c, W(p, 2)), chars, length)) return p + size;
        const std::uint16_t bit = CompareTextsNoCase(chars, length, p + 9, p[8]);
        return Branch(c, bit, W(p, 3), W(p, 1), p + size);
    }
};

}  // namespace

ScriptPtr ScriptCommands::Run(CConnection& c, std::uint16_t op, ScriptPtr p, std::size_t size,
                              ScriptPtr end) {
    using S = Handlers;
    switch (op) {
        case 0:
        case 1:
            return nullptr;
        case 2:
            return S::Flush(c, p);
        case 4:
            return S::Pause(c, p);
        case 5:
            return S::Say(c, p, size);
        case 7:
            return S::Exec(c, p);
        case 8:
            return S::See(c, p, size);
        case 9:
            return S::CharIf(c, p, size);
        case 10:
            return S::Message(p, size);
        case 6:
        case 11:
        case 19:
        case 21:
        case 22:
            return TransactionCommand(c, op, p);
        case 15:
        case 31:
        case 32:
        case 41:
        case 42:
        case 43:
            return LoopCommand(c, op, p);
        case 16:
            return S::NumIf(c, p);
        case 12:
            return p + 2;
        case 13:
        case 25:
        case 28:
        case 29:
        case 30:
        case 36:
        case 38:
            return BatchCommand(c, op, p);
        case 18:
            return S::Calc(c, p);
        case 20:
            return S::MultSee(c, p, end);
        case 23:
            return S::SayItem(c, p);
        case 33:
            GlobalScriptFlags() |= L(p, 1);
            return p + 10;
        case 34:
            GlobalScriptFlags() &= ~L(p, 1);
            return p + 10;
        case 35:
            return S::Move(c, p);
        case 37:
            return S::SerialReset(c, p);
        case 39:
            return S::StrStrIf(c, p);
        case 40:
            return S::ConCat(c, p, size);
        case 44:
            return S::MoveLength(c, p);
        case 24:
            return S::SetNumeric(c, p);
        case 26:
            return S::SetString(c, p, size);
        case 27:
            return S::StringIf(c, p, size);
        default:
            return ScriptConfigError(kErrUnsupported);
    }
}

}  // namespace orlen
