// Detail records of the settlement laid out from tables.
#include "program/settle_layouts.h"

#include <array>

#include "program/amounts_dates.h"
#include "program/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str kFs(1, '\x1c');

Str Fill(const Str& value, LayoutFill fill, std::int32_t width) {
    switch (fill) {
        case LayoutFill::AsStored:
            return width > 0 ? StrLeft(value, width) : value;
        case LayoutFill::ZeroNumber:
            return StrZeroPadInt(StrValInt(value), width);
        case LayoutFill::Signed:
            return StrZeroPadSigned(value, width);
        case LayoutFill::ZeroText:
            return StrZeroPad(value, width);
        case LayoutFill::Left: {
            Str out = StrLeft(value, width);
            out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
            return out;
        }
        case LayoutFill::Right: {
            const Str cut = StrRight(value, width);
            return Str(static_cast<std::size_t>(std::max(0, width - StrLen(cut))), ' ') + cut;
        }
    }
    return value;
}

// Processors "s" and "S": the detail record with the slot-3 industry tail.
Str TxnCharacter(const LayoutValues&) {
    const std::int32_t cls = G().FormKind;
    return cls == 4 ? "1" : (cls == 3 ? "3" : "0");
}
Str Account(const LayoutValues& v) { return v.s.account; }
Str Expiry(const LayoutValues& v) { return v.s.expiry; }
Str TxnDate(const LayoutValues& v) { return v.s.dateMMDDYY; }
Str TxnHourMinute(const LayoutValues& v) { return StrLeft(v.s.timeKey, 4); }
Str TotalCents(const LayoutValues& v) { return v.s.totalCents; }
Str Approval(const LayoutValues& v) { return v.s.approval; }
Str Reference(const LayoutValues& v) { return v.reference; }
Str Tail(const LayoutValues& v) { return v.tail; }
Str RecordEnd(const LayoutValues& v) { return v.recordEnd; }

constexpr std::array<LayoutField, 10> kDetailS16 = {{
    {TxnCharacter, LayoutFill::AsStored, 0, ""},
    {Account, LayoutFill::Left, 16, ""},
    {Expiry, LayoutFill::AsStored, 0, ""},
    {TxnDate, LayoutFill::AsStored, 0, ""},
    {TxnHourMinute, LayoutFill::AsStored, 0, ""},
    {TotalCents, LayoutFill::Signed, 7, ""},
    {Approval, LayoutFill::Left, 6, ""},
    {Reference, LayoutFill::AsStored, 0, ""},
    {Tail, LayoutFill::AsStored, 0, ""},
    {RecordEnd, LayoutFill::AsStored, 0, ""},
}};

constexpr std::array<LayoutField, 10> kDetailS25 = {{
    {TxnCharacter, LayoutFill::AsStored, 0, ""},
    {Account, LayoutFill::Left, 25, ""},
    {Expiry, LayoutFill::AsStored, 0, ""},
    {TxnDate, LayoutFill::AsStored, 0, ""},
    {TxnHourMinute, LayoutFill::AsStored, 0, ""},
    {TotalCents, LayoutFill::Signed, 7, ""},
    {Approval, LayoutFill::Left, 6, ""},
    {Reference, LayoutFill::AsStored, 0, ""},
    {Tail, LayoutFill::AsStored, 0, ""},
    {RecordEnd, LayoutFill::AsStored, 0, ""},
}};

// The key text of the descriptive fields: fields 0 and 1, upper case, without blanks.
Str KeyText() {
    const auto& g = G();
    Str key;
    for (char c : StrUpper(g.FieldValueArray[0] + g.FieldValueArray[1]))
        if (c != ' ') key += c;
    return key;
}

bool Holds(const Str& key, std::int32_t message) {
    const Str text = MsgText(message);
    return !text.empty() && key.find(text) != Str::npos;
}

// The industry tail of a card-type slot 3 record.
Str IndustryTailS(const SettleModuleState& s) {
    const auto& g = G();
    if (s.passSlot != 3) return {};
    const Str key = KeyText();
    if (g.IndustryLodgingKind != 0 || g.IndustryCruise != 0) {
        Str tail = "11";
        const std::int32_t after = std::max(g.AmountFieldIndex, g.ResponseFieldIndex);
        for (std::int32_t i = after + 1; i <= g.FormFieldTotal && i <= 20; ++i)
            if (g.FieldTypes[static_cast<std::size_t>(i)] == 2)
                tail += DateToKey(g.FieldValueArray[static_cast<std::size_t>(i)]);
        Str stay = "2";
        if (g.FormKind == 1) {
            stay = "G";
        } else if (g.WorkString != "CN") {
            const std::array<std::pair<std::int32_t, const char*>, 5> kStays = {
                {{406, "3"}, {408, "R"}, {424, "R"}, {405, "4"}, {410, "G"}}};
            for (const auto& [message, letter] : kStays)
                if (Holds(key, message)) stay = letter;
        }
        tail.resize(14, '0');
        tail = StrLeft(StrLeft(tail, 2) + stay + StrMidFrom(tail, 3), 14) + stay;
        return tail;
    }
    if (g.IndustryFoodOrBar != 0)
        return "12" + Str(Holds(key, 413) ? "B" : " ") + StrZeroPadSigned(s.secondCents, 7);
    return "10";
}

// The PS/2000 data rearranged for the host (nothing when there is none).
Str ReferenceS(const SettleModuleState& s, char processor) {
    const Str& ps = s.ps2000;
    if (ps.empty() ||
        !(StrLeft(StrStore5x12(4, G().CardTypeSlot), 1) == "J" || processor == 's'))
        return ps;
    const Str a = StrZeroPadSigned(s.firstStored, 7);
    if (s.passSlot == 1)
        return "b" + StrMid(ps, 4, 13) + a + StrMid(ps, 3, 1) + StrMid(ps, 21, 1) + StrMid(ps, 2, 1);
    return StrMid(G().ExtensionValue3, 13, 1) + StrMid(ps, 1, 3) + a + StrMid(ps, 19, 4) +
           StrMid(ps, 4, 15);
}

}  // namespace

Str LayOut(std::span<const LayoutField> layout, const LayoutValues& values) {
    Str out;
    for (const LayoutField& field : layout)
        out += Str(field.separator) + Fill(field.value(values), field.fill, field.width);
    return out;
}

bool LayoutDetailRecord(SettleModuleState& s, char processor) {
    if (processor != 's' && processor != 'S') return false;
    LayoutValues v{s, processor, IndustryTailS(s), ReferenceS(s, processor),
                   G().CardSwiped != 0 ? kFs : Str(1, '\x0b')};
    if (processor == 's')
        s.settleBlock += LayOut(kDetailS16, v);
    else
        s.settleBlock += LayOut(kDetailS25, v);
    return true;
}

}  // namespace zov
