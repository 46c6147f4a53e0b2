// Detail records of the settlement laid out from tables.
#include "program/settle_layouts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "hostmsg/file_date_fields.h"
#include "hostmsg/processor_g.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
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

// Characters from..from+count-1 (1-based) of text, as far as the text goes.
std::string_view Part(std::string_view text, std::size_t from, std::size_t count) {
    return from <= text.size() ? text.substr(from - 1, count) : std::string_view();
}

// The last count characters of text (all of a shorter text).
std::string_view Last(std::string_view text, std::size_t count) {
    return text.substr(text.size() - std::min(count, text.size()));
}

// Processors "s" and "S": the detail record with the slot-3 industry tail.
std::string_view TxnCharacter(const LayoutValues&, Str&) {
    const std::int32_t cls = G().FormKind;
    return cls == 4 ? "1" : (cls == 3 ? "3" : "0");
}
std::string_view Reference(const LayoutValues& v, Str&) { return v.reference; }
std::string_view Tail(const LayoutValues& v, Str&) { return v.tail; }
std::string_view RecordEnd(const LayoutValues& v, Str&) { return v.recordEnd; }

// The two forms differ only in the account's width.
constexpr std::array<LayoutField, 10> DetailS(std::int32_t accountWidth) {
    return {{
        {TxnCharacter, LayoutFill::AsStored, 0, 0},
        {&SettleModuleState::account, LayoutFill::Left, accountWidth, 0},
        {&SettleModuleState::expiry, LayoutFill::AsStored, 0, 0},
        {&SettleModuleState::dateMMDDYY, LayoutFill::AsStored, 0, 0},
        {LayoutPart{&SettleModuleState::timeKey, 1, 4}, LayoutFill::AsStored, 0, 0},
        {&SettleModuleState::totalCents, LayoutFill::Signed, 7, 0},
        {&SettleModuleState::approval, LayoutFill::Left, 6, 0},
        {Reference, LayoutFill::AsStored, 0, 0},
        {Tail, LayoutFill::AsStored, 0, 0},
        {RecordEnd, LayoutFill::AsStored, 0, 0},
    }};
}
constexpr auto kDetailS16 = DetailS(16);
constexpr auto kDetailS25 = DetailS(25);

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
    if (ps.empty() || !(StrLeft(StrStore5x12(4, G().CardTypeSlot), 1) == "J" || processor == 's'))
        return ps;
    const Str a = StrZeroPadSigned(s.firstStored, 7);
    if (s.passSlot == 1)
        return "b" + StrMid(ps, 4, 13) + a + StrMid(ps, 3, 1) + StrMid(ps, 21, 1) +
               StrMid(ps, 2, 1);
    return StrMid(G().ExtensionValue3, 13, 1) + StrMid(ps, 1, 3) + a + StrMid(ps, 19, 4) +
           StrMid(ps, 4, 15);
}

// Processor "T": the standard record and the signature pad's record.
std::string_view TxnCharacterT(const LayoutValues&, Str&) { return G().FormKind == 4 ? "6" : "5"; }
std::string_view SequenceLast4(const LayoutValues& v, Str&) { return Last(v.s.sequenceNumber, 4); }
std::string_view CodeText(const LayoutValues& v, Str&) { return v.tail; }
std::string_view EntryCharacter(const LayoutValues& v, Str&) { return v.reference; }
std::string_view CardData(const LayoutValues& v, Str&) { return v.recordEnd; }

constexpr std::array<LayoutField, 8> kDetailT = {{
    {LayoutPart{&SettleModuleState::savedRecord, 1, 19}, LayoutFill::AsStored, 0, 0},
    {"0", LayoutFill::AsStored, 0, 0},
    {TxnCharacterT, LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::account, LayoutFill::ZeroText, 16, 0},
    {LayoutPart{&SettleModuleState::dateMMDDYY, 1, 4}, LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::totalCents, LayoutFill::Signed, 8, 0},
    {SequenceLast4, LayoutFill::AsStored, 0, 0},
    {CodeText, LayoutFill::AsStored, 0, 0},
}};

// The signature pad's record up to its card data (the signature character and "00" travel in
// the card data's place: see SignaturePadT).
constexpr std::array<LayoutField, 7> kDetailTPad = {{
    {LayoutPart{&SettleModuleState::savedRecord, 1, 22}, LayoutFill::AsStored, 0, 0},
    {"0", LayoutFill::AsStored, 0, 0},
    {TxnCharacterT, LayoutFill::AsStored, 0, 0},
    {EntryCharacter, LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::totalCents, LayoutFill::Signed, 8, 0},
    {SequenceLast4, LayoutFill::AsStored, 0, 0},
    {CardData, LayoutFill::AsStored, 0, 0},
}};

Str ApprovalFieldT(const SettleModuleState& s) {
    const std::int32_t cls = G().FormKind;
    const Str field = Fill(StrLeft(s.approval, 6), LayoutFill::Right, 6);
    if (cls != 3 && (field == Str(6, ' ') || cls == 4)) return "000000";
    return field;
}

Str SlotTextT(const SettleModuleState& s) {
    Str text = StrMid(StrStore5x12(2, s.passSlot), 21, 18);
    if (G().CardSwiped != 0 && !text.empty() && text.back() == '2' && text.size() >= 4)
        text[text.size() - 4] = '2';
    return text;
}

// The reference data taken from the stored host response (merchants without industry data).
Str ResponseReferenceT(const SettleModuleState& s) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot;
    if (cls == 3 || cls == 4 || cls == 5 || s.passOption == 0 || (slot != 0 && slot != 1))
        return {};
    const Str response = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    const std::int32_t length = StrLen(response);
    std::int32_t start = StrFind(response, kFs) + 1, count = 31;
    Str prefix;
    if (StrLeft(response, 3) == "405" && length > 59) {
        if (slot == 0) {
            start = 61;
        } else {
            start = 66;
            count = 29;
            prefix = "00";
        }
    }
    if (start <= 1) return {};
    if (start + 29 < length && StrMid(response, 66, 1) == "N") {
        start = 90;
        count = 2;
        prefix.clear();
    } else if (start + 10 > length) {
        count = 2;
        prefix.clear();
    }
    const Str amount = g.ThirdAmountFieldIndex != -1 ? s.totalCents : s.firstStored;
    return StrMid(response + Str(99, ' '), start, count) + prefix + StrZeroPadSigned(amount, 8);
}

Str IndustryPartT(const SettleModuleState& s) {
    const auto& g = G();
    const auto& i = s.industry;  // 0 stay, 1 arrival, 2 departure, 5 folio, 6 extra, 9 tax
    if (g.IndustryLodgingKind != 0 || g.IndustryCruise != 0) {
        Str part = "1" + Fill(i[5], LayoutFill::Left, 10);
        if (g.IndustryLodgingKind == 2)
            part += "3" + Str(25, '0');
        else
            part +=
                "1" + i[1] + i[2] + i[0] + StrZeroPadSigned(i[6], 5) + StrZeroPadSigned(i[9], 6);
        return part + (g.WorkString == "CN" ? "2" : "1");
    }
    return "2R" + StrZeroPadSigned(s.cents, 8) + Str(8, '0') + StrZeroPadSigned(s.secondCents, 8) +
           Str(8, '0');
}

void StandardT(SettleModuleState& s) {
    const auto& g = G();
    const bool slot3 = g.CardTypeSlot == 3;
    LayoutValues v{s, 'T', slot3 && Holds(KeyText(), 413) ? "8841" : "0000", {}, {}};
    Str record = LayOut(kDetailT, v) + ApprovalFieldT(s);
    const bool industry =
        g.IndustryLodgingKind != 0 || g.IndustryCruise != 0 || g.IndustryFoodOrBar != 0;
    if (industry) {
        record += SlotTextT(s);
        if (slot3) record += kFs + IndustryPartT(s);
    } else {
        record += ResponseReferenceT(s);
    }
    s.settleBlock += record;
}

void SignaturePadT(SettleModuleState& s) {
    const auto& g = G();
    const Str& signature = g.ExtensionValue5;
    Str cardData = signature.empty() ? "00" : "99", entry;
    if (g.CardSwiped == 0) {
        cardData += s.account + " " + s.expiry;
        entry = "8";
    } else if (g.Track1Present != 0) {
        cardData += s.track1;
        entry = "1";
    } else {
        cardData += s.track2;
        entry = "2";
    }
    const Str signatureMark = signature.empty() ? "4" : "3";
    LayoutValues v{s, 'T', {}, entry, signatureMark + "00" + cardData + kFs};
    s.settleBlock = LayOut(kDetailTPad, v) + kFs + SlotTextT(s) + Str(6, '\x1c') +
                    StrLeft(signature, 900) + kFs + ApprovalFieldT(s) + kFs +
                    StrLeft(s.dateMMDDYY, 4) + kFs + kFs;
}

// Processor "P": the separator-delimited record, ended by a record separator.
std::string_view TypeClassEntryP(const LayoutValues&, Str& o) {
    const auto& g = G();
    o += g.FormKind == 4 ? 'R' : 'S';
    o += g.FormKind == 5 ? '4' : '0';
    o += g.CardSwiped == 0 ? '1' : (g.Track1Present != 0 ? '6' : '2');
    return o;
}

constexpr std::array<LayoutField, 9> kDetailP = {{
    {&SettleModuleState::account, LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::totalCents, LayoutFill::AsStored, 0, '\x1c'},
    {TypeClassEntryP, LayoutFill::AsStored, 0, '\x1c'},
    {LayoutPart{&SettleModuleState::approval, 1, 6}, LayoutFill::AsStored, 0, 0},
    {" ", LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::dateMMDDYY, LayoutFill::AsStored, 0, 0},
    {LayoutPart{&SettleModuleState::timeKey, 1, 4}, LayoutFill::AsStored, 0, 0},
    {SequenceLast4, LayoutFill::AsStored, 0, 0},
    {"\x1e", LayoutFill::AsStored, 0, '\x1c'},
}};

// Processor "q": the 80-character upload record and, without a billing address 2 field, its
// addendum record in the continuation buffer.
const Str* RecordField(std::int32_t index) {
    return index >= 0 && index <= 20 ? &G().FieldValueArray[static_cast<std::size_t>(index)]
                                     : nullptr;
}

void RecordQ(SettleModuleState& s) {
    const auto& g = G();
    const Str type = g.FormKind == 4 ? "R" : (g.WorkString == "C9" ? "P" : "S");
    Str date = s.dateMMDDYY;
    if (const Str* city = RecordField(s.cmtField)) date = DateToMMDDYY(*city);
    const Str amount = AmountOverpunch(s.totalCents, 7);
    Str record = "5" + Fill(StrLeft(s.account, 16), LayoutFill::Left, 16) + date + amount + type +
                 "00" + StrZeroPadInt(s.recordCounter, 6) + Str(41, ' ');
    const Str* address = RecordField(s.ad1Field);
    const Str* reference = RecordField(s.cmrField);
    if (address) {
        StrMidAssign(record, 40, 4, StrLeft(*address, 4));
        if (reference) StrMidAssign(record, 44, 16, StrLeft(*reference, 16));
    } else {
        StrMidAssign(record, 80, 1, "D");
        Str addendum = "6CT" + Str(30, ' ') + amount + Str(40, ' ');
        if (reference) StrMidAssign(addendum, 41, 16, StrLeft(*reference, 16));
        s.continuation = addendum;
    }
    s.settleBlock = record;
}

// Processor "r": the card data as read, the amount as entered, a short reference and a data part
// by merchant type.
Str CardDataR(const SettleModuleState& s) {
    if (!s.track1.empty()) {
        const std::size_t caret = s.track1.find('^');
        Str head = s.track1.substr(0, caret), closed;
        for (char c : head)
            if (c != ' ') closed += c;
        return caret == Str::npos ? closed : closed + s.track1.substr(caret);
    }
    if (!s.track2.empty()) return s.track2;
    return s.account + kFs + s.expiry;
}

Str DataPartR(const SettleModuleState& s, Str& type) {
    const auto& g = G();
    const bool lodging = g.IndustryLodgingKind != 0, cruise = g.IndustryCruise != 0,
               food = g.IndustryFoodOrBar != 0;
    const auto field = [&](std::int32_t i) {
        return i >= 0 && i <= 20 ? g.FieldValueArray[static_cast<std::size_t>(i)] : Str();
    };
    Str data;
    if (s.passOption == 0) {
        type = lodging || cruise ? "1" : (food ? "2" : "3");
        const std::int32_t last = std::max(
            {g.AmountFieldIndex, s.ad1Field, g.ThirdAmountFieldIndex, g.ResponseFieldIndex});
        for (std::int32_t i = last + 1; i < g.FormFieldTotal && i <= 20; ++i)
            data += kFs + StrRTrim(field(i));
        if (food && !lodging && !cruise && g.ThirdAmountFieldIndex != -1)
            data += kFs + AmountDisplay(s.secondCents) + kFs + kFs + StrRTrim(field(0));
        return data;
    }
    if (lodging) {
        type = "4";
        return kFs + s.industry[10] + kFs + AmountDisplay(s.firstStored) + kFs;
    }
    if (food) {
        type = "2";
        Str a = FieldByCode("CMU", ""), b = FieldByCode("CMV", "");
        if (StrSignOfAmount(a) == 0 && StrSignOfAmount(b) == 0) a = AmountDisplay(s.cents);
        return kFs + a + kFs + b + kFs + FieldByCode("CMX", "0.00") + kFs +
               AmountDisplay(s.secondCents) + kFs + kFs + field(0) + kFs;
    }
    type = "6";
    const Str codes = "CMPCMoCMRCMpZIPADDCMXCM1CM2CMO";
    for (std::size_t at = 0; at < codes.size(); at += 3) {
        const Str code = codes.substr(at, 3);
        Str value;
        if (code == "CMp")
            value = g.CardSwiped == 0 && g.IndustryMailOrder != 0 ? "1" : FieldByCode(code, "");
        else if (code != "ZIP" && code != "ADD")
            value = FieldByCode(code, "");
        data += kFs + value;
    }
    return data + kFs + StrMid(s.ps2000, 1, 1) + kFs + StrMid(s.ps2000, 4, 15) + kFs +
           StrMid(s.approval, 7, 1) + kFs + AmountDisplay(s.firstStored) + kFs;
}

void RecordR(SettleModuleState& s) {
    const auto& g = G();
    Str type;
    const Str data = DataPartR(s, type);
    const Str amount = g.AmountFieldIndex >= 0 && g.AmountFieldIndex <= 20
                           ? g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]
                           : Str();
    s.settleBlock = kFs + CardDataR(s) + kFs + amount + kFs +
                    StrRTrim(StrLeft(StrLTrim(g.FieldValueArray[1]), 8)) + kFs +
                    StrRight(s.sequenceText, 1) + StrRight(g.ExtensionValue6, 3) +
                    (s.statusLetter == "V" ? "1" : "0") + kFs + type + data;
}

// Processor "g": comma-separated items after FS, three transactions to a block.
// Walks the stored response part by part (FS-separated), taking parts 3, 4 and 6 ("0000",
// "0000" and nothing when absent); the parts walked leave the status text.
void WalkRepliesG(SettleModuleState& s, Str& reply3, Str& reply4, Str& reply6) {
    auto& g = G();
    reply3 = reply4 = "0000";
    if (!(g.FormKind == 1 || g.FormKind == 3 || g.FormKindD != 0)) return;
    Str& status = g.ExtensionValue3;
    if (g.ExtensionValue3Length < StrLen(status))
        status.resize(static_cast<std::size_t>(std::max(0, g.ExtensionValue3Length)));
    std::string_view text(status);
    for (std::int32_t part = 1; part <= 6; ++part) {
        const std::size_t fs = text.find('\x1c');
        if (fs == std::string_view::npos && part < 6) break;
        const std::string_view piece = text.substr(0, fs);
        text.remove_prefix(fs == std::string_view::npos ? text.size() : fs + 1);
        if (part == 3 && !piece.empty()) reply3 = piece;
        if (part == 4 && !piece.empty()) reply4 = piece;
        if (part == 6 && !piece.empty()) {
            s.dateKey = piece.substr(0, 6);
            s.timeKey = piece.substr(std::min<std::size_t>(6, piece.size()), 6);
            reply6 = piece.substr(std::min<std::size_t>(12, piece.size()), 3);
        }
    }
    status.erase(0, status.size() - text.size());
    g.ExtensionValue3Length = StrLen(status);
}

void Ps2000TagsG(const Str& ps, Str& tags) {
    const std::string_view data(ps);
    const auto tag = [&](char name, std::size_t from, std::size_t count) {
        const std::string_view piece = from <= data.size() ? data.substr(from - 1, count) : "";
        // Compared as the text of blanks it would fill: any other character, or more of them.
        const std::size_t other = piece.find_first_not_of(' ');
        if (other != std::string_view::npos ? static_cast<unsigned char>(piece[other]) > ' '
                                            : piece.size() > count) {
            tags += name;
            tags += piece;
        }
    };
    tag('a', 1, 1);
    tag('b', 4, 15);
    tag('c', 19, 4);
    tag('d', 23, 1);
    tag('e', 2, 2);
}

Str IndustryTextG(const SettleModuleState& s) {
    const auto& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const bool mail = g.IndustryMailOrder != 0;
    const Str& folio = s.industry[5];
    const bool kind =
        g.IndustryLodgingKind != 0 || g.IndustryCruise != 0 || g.IndustryAutoRental != 0 || mail;
    if (!kind || (slot != 0 && slot != 1 && slot != 3)) return slot == 3 ? "d" + folio : Str();
    Str text;
    if (slot == 0 || (g.IndustryCruise == 0 && !mail)) text += "c" + folio;
    if (!mail) {
        text += "e" + StrLeft(s.industry[1], 4);
        if (g.WorkString == "CN") {
            if (slot == 0) text += "f1";
            if (slot == 3) text += "f2";
            if (slot != 0 && slot != 3) return text;
        }
        const Str cme = FieldByCode("Cme", "");
        if (slot == 0 && !cme.empty()) text += "g" + cme;
    }
    if (slot == 0) text += "k" + folio;
    return text;
}

// The values the "g" record derives once per transaction, by their place in its table.
enum GPart : std::size_t {
    kGCode1,
    kGCode2,
    kGSum,
    kGReply4,
    kGReply3,
    kGReply6,
    kGIndustry,
    kGParts
};

std::string_view Field0G(const LayoutValues&, Str&) { return Part(G().FieldValueArray[0], 1, 4); }
// Made in the layout's scratch text, which keeps its room from one transaction to the next.
std::string_view TagsG(const LayoutValues& v, Str& o) {
    Ps2000TagsG(v.s.ps2000, o);
    return o;
}

// The record in pieces: the pieces of menu kinds C (credit) and D (debit) come in between.
constexpr std::array<LayoutField, 5> kHeadG = {{
    {LayoutDerived{kGCode1}, LayoutFill::AsStored, 0, '\x1c'},
    {LayoutDerived{kGCode2}, LayoutFill::AsStored, 0, ','},
    {&SettleModuleState::account, LayoutFill::AsStored, 0, ','},
    {&SettleModuleState::expiry, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGSum}, LayoutFill::AsStored, 0, ','},
}};
constexpr std::array<LayoutField, 5> kAmountsRepliesG = {{
    {&SettleModuleState::secondCents, LayoutFill::AsStored, 0, ','},
    {&SettleModuleState::secondStored, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGReply4}, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGReply3}, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGReply6}, LayoutFill::AsStored, 0, ','},
}};
constexpr std::array<LayoutField, 4> kDebitAmountsRepliesG = {{
    {&SettleModuleState::extraCents, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGReply4}, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGReply3}, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGReply6}, LayoutFill::AsStored, 0, ','},
}};
constexpr std::array<LayoutField, 1> kCreditApprovalG = {{
    {LayoutPart{&SettleModuleState::approval, 1, 6}, LayoutFill::AsStored, 0, ','},
}};
constexpr std::array<LayoutField, 2> kDateTimeG = {{
    {&SettleModuleState::dateKey, LayoutFill::AsStored, 0, ','},
    {&SettleModuleState::timeKey, LayoutFill::AsStored, 0, 0},
}};
constexpr std::array<LayoutField, 3> kCreditPartG = {{
    {TagsG, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGIndustry}, LayoutFill::AsStored, 0, ','},
    {LayoutPart{&SettleModuleState::approval, 7, 1}, LayoutFill::AsStored, 0, ','},
}};
constexpr std::array<LayoutField, 4> kTailG = {{
    {&SettleModuleState::sequenceNumber, LayoutFill::AsStored, 0, ','},
    {LayoutPart{&SettleModuleState::slotValue, 4, 4}, LayoutFill::AsStored, 0, ','},
    {"", LayoutFill::AsStored, 0, ','},
    {Field0G, LayoutFill::AsStored, 0, ','},
}};
constexpr std::array<LayoutField, 5> kDebitTailG = {{
    {&SettleModuleState::sequenceNumber, LayoutFill::AsStored, 0, ','},
    {LayoutPart{&SettleModuleState::approval, 1, 6}, LayoutFill::AsStored, 0, ','},
    {"", LayoutFill::AsStored, 0, ','},
    {Field0G, LayoutFill::AsStored, 0, ','},
    {LayoutDerived{kGIndustry}, LayoutFill::AsStored, 0, ','},
}};

void RecordG(SettleModuleState& s) {
    const auto& g = G();
    const bool credit = g.FormKindC != 0, debit = g.FormKindD != 0;
    std::array<Str, kGParts> d;
    ComposeTxnCodeFields(d[kGCode1], d[kGCode2], s.slotValue);
    d[kGSum] = StrSumInt(s.totalCents, s.extraCents);
    WalkRepliesG(s, d[kGReply3], d[kGReply4], d[kGReply6]);
    d[kGIndustry] = IndustryTextG(s);
    const LayoutValues v{s, 'g', {}, {}, {}, d.data()};
    Str& out = s.settleBlock;
    LayOutOnto(out, kHeadG, v);
    if (debit)
        LayOutOnto(out, kDebitAmountsRepliesG, v);
    else
        LayOutOnto(out, kAmountsRepliesG, v);
    if (credit) LayOutOnto(out, kCreditApprovalG, v);
    LayOutOnto(out, kDateTimeG, v);
    if (credit) LayOutOnto(out, kCreditPartG, v);
    if (debit)
        LayOutOnto(out, kDebitTailG, v);
    else
        LayOutOnto(out, kTailG, v);
    s.messageCount += 3;
}

// Processor "Y": the fixed layout, or with the slot's format option "X" the separator layout;
// the industry addendum inside the record and the PS/2000 data at its end.
Str AddendumY(const SettleModuleState& s) {
    const auto& g = G();
    const auto& i = s.industry;  // 1 arrival, 2 departure, 7 "Cme", 9 tax, 10 addendum
    if (g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0) {
        Str body, type;
        if (g.IndustryLodgingKind != 0) {
            body = "1" + i[1] + i[2] + "1" + StrLeft(i[7] + "000000", 6);
            type = "4";
        } else {
            body = i[10];
            type = "6";
        }
        return StrZeroPadInt(StrLen(body) + 7, 3) + "000" + type + "02N" + body;
    }
    // Gas merchants alone set no body: their addendum stays empty.
    if (g.IndustryGasKind != 0) return {};
    if (g.PurchaseCardMatch != 0 && g.PurchaseCardMode != 0) {
        Str addendum =
            "048"
            "0020"
            "01"
            "N" +
            Str(41, ' ');
        StrMidAssign(addendum, 11, 7, StrZeroPadSigned(AmountToCents(i[9]), 7));
        StrMidAssign(addendum, 18, 25, StrLeft(FieldByCode("CMWE24", ""), 25));
        StrMidAssign(addendum, 43, 9, StrLeft(i[10] + Str(9, '0'), 9));
        return addendum;
    }
    return {};
}

Str InvoiceY(const SettleModuleState& s) {
    Str invoice = StrLTrim(StrRight(FieldByCode("CMICmiE20CMM", ""), 10));
    for (char c : invoice)
        if (c < '0' || c > '9') {
            invoice = s.sequenceNumber;
            break;
        }
    return StrZeroPadSigned(invoice, 10);
}

// The PS/2000 data with the stored amounts after its first 23 characters.
Str Ps2000Y(const SettleModuleState& s, char skipMark, bool secondOnlyPlusFirst) {
    const auto& g = G();
    const Str& ps = s.ps2000;
    const bool extra =
        g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0 || g.IndustryMailOrder != 0;
    if (!ps.empty() && ps[0] == skipMark) return ps;
    Str out = StrLeft(ps, 23) + StrZeroPadSigned(s.secondStored, 7);
    if (secondOnlyPlusFirst || extra) out += StrZeroPadSigned(s.firstStored, 7);
    if (secondOnlyPlusFirst && extra) out += StrZeroPadSigned(s.firstStored, 7);
    return out + StrMidFrom(ps, 24);
}

void RecordY(SettleModuleState& s) {
    const auto& g = G();
    const Str addendum = AddendumY(s), invoice = InvoiceY(s);
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot;
    if (s.extendedFormat == 0) {
        const std::int32_t number = slot == 0 ? 2 : (slot == 1 ? 1 : (slot == 2 ? 10 : slot));
        const Str entry = g.CardSwiped == 0 ? "3" : (g.Track1Present != 0 ? "1" : "2");
        Str record = s.recordPrefix + StrRight(s.sequenceNumber, 5) + (cls == 4 ? "CC" : "SA") +
                     StrZeroPadInt(number, 2) + Fill(s.account, LayoutFill::Left, 19) +
                     StrZeroPadSigned(s.totalCents, 7) + invoice +
                     Fill(s.approval, LayoutFill::Left, 6) + entry +
                     StrZeroPadSigned(s.secondCents, 7) + s.dateKey + StrLeft(s.timeKey, 4) +
                     StrZeroPadInt(StrLen(addendum), 3) + addendum;
        if (!s.ps2000.empty()) record += "@" + Ps2000Y(s, '@', true);
        s.settleBlock = record;
        return;
    }
    Str record = "966" + s.recordPrefix + invoice + "0" + (cls == 4 ? "6" : "5") + s.account + kFs +
                 StrLeft(s.dateMMDDYY, 4) + StrZeroPadSigned(s.totalCents, 7) +
                 StrZeroPadInt(s.recordCounter, 5) + StrLeft(s.approval, 6) +
                 StrZeroPadSigned(s.secondCents, 7) + kFs + "000000" +
                 (g.CardSwiped != 0 ? "2" : "1") + "040";
    if (!s.ps2000.empty())
        record += kFs + addendum + kFs + Ps2000Y(s, '\x1c', false);
    else if (!addendum.empty())
        record += kFs + addendum;
    s.settleBlock = record;
}

// Processors "N" and "b": the short comma-separated record.
void RecordNb(SettleModuleState& s) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot;
    const Str entry = g.CardSwiped == 0 ? "@" : (g.Track1Present != 0 ? "W" : "A");
    Str code = g.HostTxnCode;
    if (slot >= 7 && slot <= 11 && !code.empty()) code[0] = '0';
    Str lodging;
    if (g.IndustryLodgingKind != 0 || g.IndustryCruise != 0) {
        const std::int32_t last = std::clamp(g.FormFieldTotal - 1, 0, 20);
        lodging = g.FieldValueArray[static_cast<std::size_t>(last)];
    }
    Str day;
    const char letter = static_cast<char>(g.CurrentProcessorCode);
    if (letter == 'N' || letter == 'b') {
        day = StrMid(g.ExtensionValue3, 10, 3);
    } else if (cls == 3 || cls == 4) {
        day = "TXX";
    } else {
        std::int32_t dayOfYear = 0, number = 0;
        MMDDYYToDayNumber(s.dateMMDDYY, dayOfYear, number);
        day = StrRight(StrFromIntPlain(dayOfYear + 1000), 3);
    }
    const Str amount = g.AmountFieldIndex >= 0 && g.AmountFieldIndex <= 20
                           ? g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]
                           : Str();
    s.settleBlock += kFs + s.account + "," + amount + "," + entry + code + "," +
                     StrLeft(s.approval, 6) + "," + lodging + "," + day;
}

// Processor "y": the record after RS with the stored response, the industry block and the
// PS/2000 data.
void RecordLowerY(SettleModuleState& s) {
    auto& g = G();
    const std::int32_t cls = g.FormKind;
    const bool kindD = g.FormKindD != 0;
    const Str status = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    // The response character: classes 2 and 5 to 8, and class 4 of menu kind D, take a blank.
    Str response = " ";
    if (cls == 0 || cls == 1) {
        response = StrMid(status, 3, 1);
        if (response.empty()) response = " ";
        s.dateMMDDYY = StrMid(status, 12, 6);
        s.timeKey = StrMid(status, 18, 6);
    } else if (cls == 3) {
        response = "E";
    } else if (cls == 4 && !kindD) {
        response = "9";
    }
    Str kind;
    if (kindD)
        kind = cls == 4 ? "4" : "3";
    else
        kind = cls == 4 ? "6" : (g.IndustryMailOrder != 0 ? "2" : "5");
    Str result = StrMid(s.approval, 7, 1);
    if (result.empty()) result = " ";
    Str entry = "@";
    if (kindD)
        entry = "A";
    else if (result != " " && g.CardSwiped == 0 && CodeListIndex("ZipcmpZIP") >= 0)
        entry = "N";
    Str industry(12, '0');
    const bool lodging =
        (g.IndustryLodgingKind != 0 && g.IndustryFoodOrBar == 0) || g.IndustryCruise != 0;
    if (lodging) {
        const Str text = StrMid(s.industry[1], 3, 2) + StrMid(s.industry[2], 3, 2) + s.industry[5];
        StrMidAssign(industry, 3, 10, text);
    } else {
        StrMidAssign(industry, 2, 6, g.FieldValueArray[0]);
        if (g.ThirdAmountFieldIndex != -1)
            StrMidAssign(industry, 7, 6, s.secondCents);
        else
            StrMidAssign(industry, 8, 5, g.FieldValueArray[1]);
    }
    const Str card = g.AccountFieldIndex >= 0 && g.AccountFieldIndex <= 20
                         ? g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)]
                         : Str();
    if (s.settleBlock.empty()) s.settleBlock = s.sequenceNumber;
    s.settleBlock += "\x1e" + kind + StrLeft(s.dateMMDDYY, 4) + StrLeft(s.timeKey, 4) + "0" +
                     response + result + (s.statusLetter == "V" ? "V" : " ") + entry + card + kFs +
                     StrFromIntPlain(s.recordCounter) + kFs + s.approval + kFs + industry + kFs +
                     s.cents + kFs + s.secondStored + kFs + s.ps2000 + kFs;
}

// Processor "I": a 64-character record, each field written whole from its position (a later
// field overwrites what an earlier one ran into).
void WriteWhole(Str& record, std::int32_t position, const Str& value) {
    const auto at = static_cast<std::size_t>(position - 1);
    if (record.size() < at + value.size()) record.resize(at + value.size(), ' ');
    record.replace(at, value.size(), value);
}

void RecordI(SettleModuleState& s) {
    const auto& g = G();
    const Str code = g.HostTxnCode;
    const char last = code.empty() ? 0 : code.back();
    Str record =
        "2" + Str(1, last == '1' || last == '2' || last == '3' ? last : '0') + Str(62, ' ');
    WriteWhole(record, 3, s.account);
    WriteWhole(record, 19, s.expiry);
    WriteWhole(record, 23,
               StrZeroPadSigned(s.cents, 6) +
                   StrRight(StrLeft(g.ExtensionValue3, g.ExtensionValue3Length), 6));
    WriteWhole(record, 35, g.FieldValueArray[1]);
    WriteWhole(record, 39, g.FieldValueArray[0]);
    WriteWhole(record, 42, StrZeroPadSigned(s.secondCents, 6));
    s.continuation = record;
    s.settleBlock += record;
}

// Processor "E": an FS-separated message ended by RS, two to a block.
const Str& FieldAt(std::int32_t index) {
    static const Str none;
    return index >= 0 && index <= 20 ? G().FieldValueArray[static_cast<std::size_t>(index)] : none;
}

void RecordE(SettleModuleState& s) {
    const auto& g = G();
    Str date = s.dateMMDDYY, time = s.timeKey;
    Str text = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    for (std::int32_t part = 1; part <= 8; ++part) {
        const std::size_t fs = text.find('\x1c');
        if (fs == Str::npos) break;
        if (part == 7) date = text.substr(0, fs);
        if (part == 8) time = text.substr(0, fs);
        text.erase(0, fs + 1);
    }
    const bool lodging = g.IndustryLodgingKind != 0 || g.IndustryCruise != 0;
    const bool food = g.IndustryFoodOrBar != 0;
    Str industry;
    if (lodging) {
        industry = s.industry[5] + kFs + s.industry[1] + kFs + "1";
        date = s.industry[2];
    } else if (food) {
        industry = g.FieldValueArray[0] + kFs + StrZeroPadSigned(s.secondCents, 6);
    }
    // Slots 5 to 11 have no card kind of their own: "6".
    static constexpr std::array<const char*, 4> kCardKinds = {"1", "2", "4", "3"};
    const std::int32_t slot = g.CardTypeSlot;
    Str cardKind = slot >= 0 && slot <= 3 ? kCardKinds[static_cast<std::size_t>(slot)] : "6";
    if (slot == 4) cardKind = g.CardTypeCode == "DC" ? "5" : "6";
    if (s.messageCount == 1) s.settleBlock += s.slotText4 + kFs;
    s.settleBlock += g.HostTxnCode + (lodging ? "3" : (food ? "2" : "1")) + cardKind +
                     (g.CardSwiped != 0 ? "1" : "0") + kFs + s.sequenceText + kFs +
                     StrRight(s.sequenceNumber, 3) + kFs + FieldAt(g.AccountFieldIndex) + "=" +
                     StrLeft(FieldAt(g.ExpiryFieldIndex), 4) + kFs + StrZeroPadSigned(s.cents, 8) +
                     kFs + StrLeft(s.approval, 6) + kFs + date + kFs + time + kFs +
                     Fill(s.ps2000, LayoutFill::Left, 30) + kFs + industry + "\x1e";
    ++s.messageCount;
}

// Processors "h", "L", "n", "f": the "F" record with its tail and the host's reply piece.
Str CopiedFieldsF(const SettleModuleState& s) {
    const auto& g = G();
    const std::int32_t last =
        std::max({g.AmountFieldIndex, g.ResponseFieldIndex, s.ad1Field, s.cmrField});
    Str out;
    for (std::int32_t i = last + 1; i < g.FormFieldTotal && i <= 20; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const std::int32_t width = g.FieldMaxLengths[at];
        const Str& value = g.FieldValueArray[at];
        if (g.FieldTypes[at] == 0)
            out += StrZeroPad(value, width);
        else if (g.FieldTypes[at] == 2)
            out += DateToMMDDYY(value);
        else
            out += Fill(value, LayoutFill::Right, width);
    }
    return out;
}

void RecordF(SettleModuleState& s, char processor) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot;
    const bool h3 = processor == 'h' && slot == 3;
    const Str status = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    std::int32_t number = s.headerNumber + (h3 ? 18 : 0);
    Str reply;
    if (s.passOption != 0 || processor == 'f') {
        const std::int32_t fs = StrFind(status, kFs);
        if (fs > 0 && StrLen(status) >= fs + 16 && StrMid(status, fs + 1, 1) != "N") {
            reply = StrMid(status, fs + 2, 15);
            number += 15;
        }
    }
    const Str item = StrZeroPadInt(s.recordCounter, 3);
    const Str capture =
        cls == 1 || cls == 8
            ? (g.CurrentProcessorCode == 'A' ? "5" : (s.passOption != 0 ? "4" : "3"))
            : "0";
    Str record = "F" + StrMid(s.savedRecord, 3, 3) + item + StrZeroPadInt(number, 3) +
                 Fill(s.account, LayoutFill::Right, 24) +
                 (cls == 1 || cls == 8 ? "1" : (cls == 4 ? "5" : "6")) +
                 StrZeroPadSigned(FieldAt(g.AmountFieldIndex), 8) + s.statusLetter +
                 (slot == 3 ? Str("AE") : g.CardTypeCode) + StrLeft(s.approval, 6) + capture +
                 (g.CardSwiped != 0 ? "1" : "2") + s.timeKey + s.dateMMDDYY + "11";
    const Str copied = g.ThirdAmountFieldIndex == -1 && !s.kindSX ? CopiedFieldsF(s) : Str();
    if (g.ThirdAmountFieldIndex != -1) {
        record += s.sequenceText + item + "01" + StrZeroPadSigned(AmountDisplay(s.secondCents), 8) +
                  StrZeroPad(StrLTrim(StrRTrim(g.FieldValueArray[0])), 8);
    } else if (!copied.empty()) {
        record += copied;
    } else {
        Str reference = h3 ? Str(20, '0') : Str("01");
        if (s.cmrField >= 0) WriteWhole(reference, 1, FieldAt(s.cmrField));
        record += s.sequenceNumber + reference;
    }
    record += reply;
    if (StrLen(record) < StrLen(status)) record.resize(status.size(), ' ');
    s.continuation = record;
    s.settleBlock += record;
}

// Processor "p": the record with its GS-separated industry group, ended by RS.
void RecordLowerP(SettleModuleState& s) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot;
    const Str gs(1, '\x1d');
    Str group;
    if (g.IndustryFoodOrBar != 0) {
        group = gs + s.cents + kFs + "0" + kFs + s.secondCents + kFs + StrLeft(FieldAt(0), 6) +
                kFs + StrLeft(FieldAt(1), 6);
    } else if (g.IndustryAutoRental != 0) {
        group = gs + FieldAt(4) + kFs + FieldAt(5) + FieldAt(10) + kFs + FieldAt(6);
    }
    if (cls != 3 && cls != 4 && (slot == 0 || slot == 1) && !s.ps2000.empty() &&
        StrMid(s.ps2000, 4, 15) != Str(15, '0')) {
        Str ps = s.ps2000;
        if (slot == 1) ps[0] = ' ';
        group += (group.empty() ? gs : Str()) + gs + ps + s.cents;
    }
    const Str classCode =
        cls == 4 ? "5" : (cls == 3 ? "6" : (g.IndustryMailOrder != 0 ? "4" : "1"));
    const Str entryKind = slot == 0 ? Str("VS") : (slot == 3 ? Str("AE") : g.CardTypeCode);
    Str record = StrZeroPadInt(s.recordCounter, 3) + s.account + kFs + s.expiry + classCode + " " +
                 AmountToCents(FieldAt(g.AmountFieldIndex)) + kFs + s.statusLetter + entryKind +
                 StrZeroPad(s.approval, 6) + (cls == 3 || cls == 4 ? "0" : "2") +
                 (g.CardSwiped != 0 ? "1" : "2") + s.timeKey + s.dateMMDDYY +
                 StrLeft(FormatSetting(9), 4) + group + "\x1e";
    if ((slot == 0 || slot == 1) && g.PurchaseCardMatch != 0 && g.PurchaseCardMode != 0)
        record += kFs + s.industry[9] + kFs + FieldAt(s.cmrField);
    s.settleBlock += record;
}

// Processor "u": the record with a fixed head, the host's reply text and code and the
// industry tail (built in the continuation buffer).
void RecordLowerU(SettleModuleState& s) {
    auto& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const Str status = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    Str replyText, replyCode = "000";
    const std::size_t first = status.find('\x1c');
    if ((slot == 0 || slot == 1) && first != Str::npos) {
        const Str rest = status.substr(first + 1);
        const std::size_t second = rest.find('\x1c');
        if (second == Str::npos) {
            replyCode = rest;
        } else {
            replyText = rest.substr(0, second);
            const Str after = rest.substr(second + 1);
            replyCode = after.substr(0, after.find('\x1c'));
        }
    }
    // The status text is lengthened so that its characters 15-22 always exist.
    g.ExtensionValue3 = status + Str(25, '0');
    g.ExtensionValue3Length += 25;
    const Str entry = g.CardSwiped == 0 ? "2" : (g.Track1Present != 0 ? "4" : "3");
    Str record = StrZeroPadInt(s.recordCounter, 6) + "F" + StrMid(g.ExtensionValue3, 15, 8) +
                 g.HostTxnCode + s.statusLetter + "0" + entry + s.account + kFs + s.expiry +
                 FieldAt(g.AmountFieldIndex) + kFs;
    const auto& i = s.industry;
    Str tail = "00";
    if (g.IndustryLodgingKind != 0 || g.IndustryCruise != 0)
        tail += "3" + i[10];
    else if (g.IndustryFoodOrBar != 0)
        tail += "2" + i[10];
    else if (g.IndustryAutoRental != 0)
        tail += "5" + i[10];
    else if (g.IndustryMailOrder != 0)
        tail += "7" + i[10];
    else
        tail += "4" + s.sequenceNumber + Str(20, '0');
    if (g.PurchaseCardMatch != 0 && g.PurchaseCardMode != 0) {
        Str block = Str(35, ' ') + Str(9, '0');
        StrMidAssign(block, 1, 17, i[5]);
        if (slot == 3) StrMidAssign(block, 18, 9, i[5]);
        StrMidAssign(block, 27, 9, i[10]);
        StrMidAssign(block, 36, 9, StrZeroPadSigned(AmountToCents(i[9]), 9));
        tail += kFs + block;
    }
    s.continuation = tail;
    if ((slot == 0 && g.CardSwiped != 0) || slot == 1)
        replyText += kFs + AmountDisplay(s.firstStored);
    else
        replyText = kFs;
    const Str extra = s.extraCents.empty() ? Str() : AmountDisplay(s.extraCents);
    record += replyText + kFs + extra + kFs + s.dateMMDDYY + s.timeKey + StrZeroPad(s.approval, 6) +
              g.CardTypeCode + replyCode + kFs + kFs + tail + "\x1e";
    s.settleBlock += record;
}

// Processor "D": the detail record "10", the address record "110" in the continuation buffer
// and, on slots 0 and 1, the PS/2000 record "14" after the detail went to the upload file.
Str CountOr01(const Str& codes) {
    const Str value = FieldByCode(codes, "");
    return StrValInt(value) > 0 ? StrZeroPadSigned(value, 2) : Str("01");
}

// The values the "D" records derive once per transaction, by their place in the tables.
enum DPart : std::size_t { kDCms, kDNet, kDTax, kDCents, kDZip, kDPhone, kDParts };

std::string_view ReferenceD(const LayoutValues&, Str& o) {
    o = FieldByCode("CMB", FieldAt(1));
    return o;
}
std::string_view CountGD(const LayoutValues&, Str& o) {
    o = CountOr01("CMG");
    return o;
}
std::string_view CountHD(const LayoutValues&, Str& o) {
    o = CountOr01("CMH");
    return o;
}

// Over "10", the code, the entry kind, "0101" and 70 blanks, 54 zeros and 26 blanks.
constexpr std::array<LayoutField, 17> kDetailD = {{
    {&SettleModuleState::account, LayoutFill::AsStored, 20, 0, 16},
    {&SettleModuleState::expiry, LayoutFill::AsStored, 4, 0, 36},
    {LayoutPart{&SettleModuleState::approval, 1, 6}, LayoutFill::AsStored, 6, 0, 43},
    {"0", LayoutFill::AsStored, 1, 0, 49},
    {LayoutPart{&SettleModuleState::approval, 7, 1}, LayoutFill::AsStored, 1, 0, 50},
    {ReferenceD, LayoutFill::AsStored, 15, 0, 51},
    {LayoutCode{"CMO"}, LayoutFill::AsStored, 5, 0, 66},
    {LayoutRecordField{0}, LayoutFill::AsStored, 10, 0, 71},
    {&SettleModuleState::dateKey, LayoutFill::AsStored, 6, 0, 81},
    {LayoutRecordFieldOf{&SettleModuleState::cmrField}, LayoutFill::AsStored, 15, 0, 51},
    {CountGD, LayoutFill::AsStored, 2, 0, 7},
    {CountHD, LayoutFill::AsStored, 2, 0, 9},
    {LayoutDerived{kDCms}, LayoutFill::AsStored, 6, 0, 107},
    {LayoutDerived{kDNet}, LayoutFill::AsStored, 8, 0, 99},
    {LayoutDerived{kDTax}, LayoutFill::AsStored, 6, 0, 113},
    {LayoutDerived{kDCents}, LayoutFill::AsStored, 8, 0, 119},
    {LayoutDerived{kDCents}, LayoutFill::AsStored, 8, 0, 127},
}};

// The cardholder name's first word, and the rest (the whole name when it has no blank).
std::string_view NameFirstD(const LayoutValues& v, Str&) {
    const std::string_view name = v.s.industry[12];
    const std::size_t blank = name.find(' ');
    return blank == std::string_view::npos ? std::string_view() : name.substr(0, blank);
}
std::string_view NameLastD(const LayoutValues& v, Str&) {
    const std::string_view name = v.s.industry[12];
    const std::size_t blank = name.find(' ');
    return blank == std::string_view::npos ? name : name.substr(blank + 1);
}
// The phone number's digits without a leading "1".
std::string_view PhoneD(const LayoutValues& v, Str&) {
    const std::string_view digits = v.derived[kDPhone];
    return digits.substr(!digits.empty() && digits[0] == '1' ? 1 : 0);
}
std::string_view CountryD(const LayoutValues& v, Str&) {
    const Str& zip = v.derived[kDZip];
    return zip.size() == 5 || (zip.size() == 9 && zip[0] < '@') ? "USA" : "";
}

// Over "110" and 157 blanks; the state (at 114) falls inside the city's place.
constexpr std::array<LayoutField, 8> kAddressD = {{
    {NameFirstD, LayoutFill::AsStored, 15, 0, 4},
    {NameLastD, LayoutFill::AsStored, 15, 0, 19},
    {LayoutRecordFieldOf{&SettleModuleState::ad1Field}, LayoutFill::AsStored, 30, 0, 64},
    {LayoutRecordFieldOf{&SettleModuleState::cmtField}, LayoutFill::AsStored, 30, 0, 94},
    {LayoutRecordFieldOf{&SettleModuleState::steField}, LayoutFill::AsStored, 2, 0, 114},
    {LayoutDerived{kDZip}, LayoutFill::AsStored, 9, 0, 116},
    {PhoneD, LayoutFill::AsStored, 10, 0, 125},
    {CountryD, LayoutFill::AsStored, 3, 0, 145},
}};

std::string_view ZipSettingD(const LayoutValues&, Str& o) {
    o = FormatSetting(7);
    return o;
}
std::string_view Setting9D(const LayoutValues&, Str& o) {
    o = FormatSetting(9);
    return o;
}

// Over "14", the capture character, 6 blanks, the track code, the entry character and 148
// blanks.
constexpr std::array<LayoutField, 6> kPs2000D = {{
    {LayoutPart{&SettleModuleState::approval, 1, 6}, LayoutFill::AsStored, 6, 0, 4},
    {ZipSettingD, LayoutFill::AsStored, 5, 0, 13},
    {LayoutPart{&SettleModuleState::ps2000, 4, 15}, LayoutFill::AsStored, 15, 0, 18},
    {LayoutPart{&SettleModuleState::ps2000, 19, 4}, LayoutFill::AsStored, 4, 0, 33},
    {&SettleModuleState::firstStored, LayoutFill::Signed, 11, 0, 37},
    {Setting9D, LayoutFill::AsStored, 4, 0, 48},
}};

void RecordD(SettleModuleState& s) {
    const auto& g = G();
    const std::int32_t slot = g.CardTypeSlot, cls = g.FormKind;
    // Made in their places, so that no value is copied on its way into the table.
    const bool cmsKept = s.cmsField >= 0;
    const Str cms = cmsKept ? AmountToCents(FieldAt(s.cmsField)) : Str();
    const Str tax = AmountToCents(s.industry[9]);
    Str net = StrDiffInt(cmsKept ? StrDiffInt(s.cents, cms) : s.cents, tax);
    if (!net.empty() && net[0] == '-') net.erase(0, 1);
    Str phone = FieldByCode("CMn", "");
    const std::array<Str, kDParts> d{cmsKept ? StrZeroPadSigned(cms, 6) : Str(),
                                     StrZeroPadSigned(net, 8),
                                     StrZeroPadSigned(tax, 6),
                                     StrZeroPadSigned(s.cents, 8),
                                     FieldByCode("Zipcmp", ""),
                                     StrDigitsOnly(phone)};
    const LayoutValues v{s, 'D', {}, {}, {}, d.data()};
    Str& record = s.settleBlock;
    record.assign("10");
    record += g.HostTxnCode;
    record += slot == 2 ? std::string_view("DI") : std::string_view(g.CardTypeCode);
    record += "0101";
    record.append(70, ' ').append(54, '0').append(26, ' ');
    record.resize(160, ' ');
    LayOutOver(record, kDetailD, v);
    s.continuation.assign("110").append(157, ' ');
    LayOutOver(s.continuation, kAddressD, v);
    ++s.recordCounter;
    if ((slot == 0 || slot == 1) && cls != 3 && cls != 4) {
        // The "D" upload is written anew at every pass: flushed as the loop's own writes to it.
        WriteSettleBytes(s, s.uploadFile, record + "\r\n", false);
        ++s.recordCounter;
        const Str capture = cls == 1 || cls == 8 ? (slot == 0 ? "1" : "2")
                                                 : (cls == 2 || (cls >= 5 && cls <= 7) ? "5" : " ");
        const Str track =
            g.Track1Present != 0 && g.Track2Present != 0
                ? "99"
                : (g.Track1Present != 0 ? "06" : (g.Track2Present != 0 ? "02" : "01"));
        const Str entry =
            g.CardSwiped != 0 ? "1" : (g.IndustryMailOrder != 0 ? Str("4") : Str("3"));
        record = "14" + capture + Str(6, ' ') + track + entry + Str(148, ' ');
        LayOutOver(record, kPs2000D, v);
    }
}

// Processor "4": the values both of its forms start from. Returns the response piece; the
// transaction date and card-type code may change.
Str CommonValues4(SettleModuleState& s) {
    auto& g = G();
    Str piece;
    const bool mailOrder = g.IndustryMailOrder != 0;
    if (g.FormKind != 3 && g.FormKind != 4) {
        const Str& status = g.ExtensionValue3;
        std::size_t start = 0;
        for (std::int32_t part = 1; part <= 3; ++part) {
            const std::size_t fs = status.find('\x1c', start);
            if (part == 3) {
                const Str third = status.substr(std::min(start, status.size()),
                                                fs == Str::npos ? Str::npos : fs - start);
                if (StrLen(third) == 4) StrMidAssign(s.dateMMDDYY, 1, 4, third);
                break;
            }
            if (fs == Str::npos) break;
            start = fs + 1;
        }
        Str reply;
        if (StrLen(status) > 16) {
            reply = StrMidFrom(status, 17);
            const std::size_t fs = reply.find('\x1c');
            if (fs != Str::npos) reply.erase(0, fs + 1);
        }
        Str& indicator = s.industry[4];
        if (g.PurchaseCardLevel3 == 1 || g.PurchaseCardMode != 0 || mailOrder) indicator = " ";
        char kind = FieldByCode("CmP", "") == "Y" ? '3' : '4';
        if (g.IndustryAutoRental != 0) kind = static_cast<char>(kind + 2);
        if (mailOrder) kind = '7';
        if (StrLen(reply) >= 50) {
            if (indicator == "R") indicator = " ";
            piece = StrMid(reply, 2, 23) + Fill(indicator, LayoutFill::Left, 1) + Str(1, kind) +
                    StrZeroPadSigned(s.secondStored, 12) + StrZeroPadSigned(s.firstStored, 12);
        }
    }
    const bool extraD = g.FormKindD != 0 && !s.extraCents.empty();
    if (g.CardTypeCode == "21" && extraD) g.CardTypeCode = "23";
    if (g.CardTypeCode == "11" && (extraD || mailOrder)) g.CardTypeCode = "13";
    return piece;
}

// Processor "4" without purchase-card data or merchant level: one FS-separated message.
void Message4(SettleModuleState& s, const Str& piece) {
    auto& g = G();
    const bool kindD = g.FormKindD != 0;
    const bool restaurant = g.IndustryFoodOrBar != 0;
    const bool hotel = g.IndustryLodgingKind == 1, sundries = g.IndustryLodgingKind == 2,
               special = g.IndustryCruise != 0;
    char entry = 'r', data = '@', kind = g.FormKind == 4 ? 'B' : 'F', fourth = '@';
    Str cardData = "=";
    if (kindD) {
        if (g.ExpiryFieldIndex >= 0 && g.ExpiryFieldIndex <= 20)
            cardData = s.account + "=" + s.expiry;
        else
            cardData = FieldAt(g.AccountFieldIndex + 2);
        if (!s.extraCents.empty()) {
            s.cents = StrSumInt(s.extraCents, s.cents);
            s.totalCents = s.cents;
        } else {
            g.CashBackFieldIndex = -1;
        }
    } else {
        Str separator = "=";
        if (g.CardSwiped == 0) {
            separator = kFs;
            entry = 'n';
        }
        cardData = s.account + separator + s.expiry;
    }
    Str text =
        kFs + g.CardTypeCode + kFs + s.totalCents + kFs + cardData + kFs + StrLeft(s.dateMMDDYY, 4);
    if (restaurant) {
        if (!s.secondCents.empty()) {
            text += kFs + s.secondCents;
            data = static_cast<char>(data + 32);
        }
        if (s.passSlot != 3) {
            const Str cms = s.cmsField >= 0 ? FieldAt(s.cmsField) : Str();
            if (!cms.empty()) {
                text += kFs + StrLeft(cms, 3);
                data = static_cast<char>(data + 16);
            }
            const Str cmt = s.cmtField >= 0 ? FieldAt(s.cmtField) : Str();
            if (!cmt.empty()) {
                text += kFs + cmt;
                data = static_cast<char>(data + 8);
            }
        }
    }
    if (hotel || sundries || special) {
        fourth = 'P';
        if ((hotel || special) && s.passOption == 0 && g.AmountFieldIndex + 4 < g.FormFieldTotal) {
            text += kFs + StrLeft(s.industry[1], 4) + kFs +
                    StrLeft(FieldAt(g.AmountFieldIndex + 5), 1) + kFs +
                    StrRight(FieldAt(g.AmountFieldIndex + 1), 4) + kFs + StrLeft(s.industry[2], 4);
            data = 'G';
            kind = static_cast<char>(kind + 16);
        }
    }
    if (restaurant && g.ThirdAmountFieldIndex != -1 && s.passSlot == 3) {
        text += kFs + "0001";
        entry = static_cast<char>(entry + 1);
    }
    if (s.passOption != 0 &&
        (hotel || sundries || g.IndustryAutoRental != 0 || g.IndustryMailOrder != 0) &&
        !piece.empty()) {
        text += kFs + "S" + piece + "S0" + s.industry[10];
        kind = static_cast<char>(kind + 8);
    }
    if (g.FormKind != 4) text += kFs + StrLeft(s.approval, 6);
    if (kindD) {
        text = "T@@@" + text;
        fourth = static_cast<char>(fourth + 1);
    }
    Str message =
        kFs + Str{entry, data, kind, fourth} + text + kFs + StrFromIntPlain(s.recordCounter);
    if (kindD) message += kFs + "9" + kFs + s.sequenceNumber;
    if (hotel) message += kFs + "91";
    if (sundries || special) message += kFs + "93";
    s.settleBlock += message;
    ++s.messageCount;
}

// Writes a value at its position; a shorter value leaves the prepared characters.
void Put(Str& record, std::int32_t position, std::int32_t width, const Str& value) {
    StrMidAssign(record, position, std::min(width, StrLen(value)), value);
}

// A whole number with its last two digits dropped.
Str Hundredths(const Str& number) {
    return StrLen(number) > 2 ? StrLeft(number, StrLen(number) - 2) : Str("0");
}

// The set file's yes/no value as the MasterCard records carry it.
Str YesNo4() { return G().OptionsField11Value != 0 ? "Y" : "N"; }

// Processor "4" with purchase-card data or merchant level, an item line of the batch: VP3 on
// slot 0, MP2 on slot 1, no record of its own on the other slots.
void ItemLine4(SettleModuleState& s, const Str& itemText) {
    ++s.lineItemNumber;
    Str fieldTemplate, fields;
    std::int32_t mode = s.lineItemSlot;
    FormatFieldsByTemplate(fieldTemplate, fields, mode);
    if (s.lineItemSlot == 0) {
        const Str product =
            Hundredths(StrSumInt(StrMulInt(StrMid(fields, 51, 10), StrMid(fields, 75, 10)), "50"));
        const Str total = AmountAbs(
            StrDiffInt(StrSumInt(product, StrMid(fields, 87, 12)), StrMid(fields, 103, 12)));
        s.settleBlock = "VP3" + StrZeroPadInt(s.lineItemNumber, 7) + fields +
                        StrZeroPadSigned(total, 12) +
                        (s.lineItemNumber == s.lineItemCount ? "1" : "0");
    } else if (s.lineItemSlot == 1) {
        Str unit = StrMid(fields, 65, 9), flag = "Y";
        if (StrValInt(unit) == 0) {
            unit = Str(9, ' ');
            flag = "N";
        }
        s.settleBlock = "MP2" + Str(4, ' ') + StrLeft(fields, 64) + flag + unit + YesNo4() +
                        StrMidFrom(fields, 74) + StrZeroPadInt(s.lineItemNumber + 1, 2);
    }
    Put(s.settleBlock, 4, 4, itemText);
}

// The MasterCard purchase summary's block: the template's fields with the merchant's values
// over them (the block holds at least their last position).
Str SummaryBlock4(SettleModuleState& s) {
    Str fieldTemplate = MsgText(509), block;
    std::int32_t mode = s.lineItemSlot;
    FormatFieldsByTemplate(fieldTemplate, block, mode);
    if (StrLen(block) < 86) block.resize(86, ' ');
    Put(block, 46, 4, s.slotValue);
    Put(block, 50, 10, FormatSetting(7));
    if (StrMid(block, 55, 4) == "9999") Put(block, 55, 4, Str(4, ' '));
    Put(block, 69, 15, G().MerchantField19Text);
    Put(block, 84, 3, FormatSetting(6));
    return block;
}

// Processor "4" with purchase-card data or merchant level: the detail record and its addenda.
void Fixed4(SettleModuleState& s, const Str& piece) {
    auto& g = G();
    const Str itemText = StrZeroPadInt(s.recordCounter, 4);
    if (s.pendingItem != 0) {
        ItemLine4(s, itemText);
        return;
    }
    const bool kindD = g.FormKindD != 0, mailOrder = g.IndustryMailOrder != 0;
    const std::int32_t slot = s.passSlot;
    s.lineItemNumber = 0;
    s.lineItemCount = StrValInt(FieldAt(g.FormFieldTotal - 1));
    s.lineItemSlot = slot;
    Str record = "001" + g.CardTypeCode + StrZeroPadSigned(StrSumInt(s.cents, s.extraCents), 8) +
                 Str(99, ' ');
    Put(record, 14, 19, s.account);
    Put(record, 33, 4, s.expiry);
    Put(record, 37, 12, s.dateMMDDYY + s.timeKey);
    Put(record, 74, 6, s.approval);
    Put(record, 82, 4, itemText);
    Put(record, 96, 2, "00");
    Put(record, 98, 1, "0");
    Put(record, 99, 5, "00000");
    Put(record, 112, 1, g.CardSwiped != 0 ? "N" : "Y");
    std::int32_t count = mailOrder && (slot == 0 || slot == 1) ? 1 : 0;
    const Str level = StrRight(FormatSetting(11), 1);
    const bool purchase = g.PurchaseCardMatch != 0 && g.PurchaseCardMode != 0;
    std::int32_t replyAt = 0;
    if (purchase && !kindD) {
        count += s.lineItemCount + 1;
        if (slot == 0) count += level < Str("5") ? 2 : 1;
        if (slot == 1 && level < Str("5")) count += s.lineItemCount;
    } else if (slot == 0) {
        replyAt = StrFindText(g.ExtensionValue3,
                              "\x1c"
                              "A048");
        if (replyAt > 0) {
            if (StrMid(g.ExtensionValue3, replyAt + 5, 1) == "N")
                replyAt = 0;
            else
                ++count;
        }
    }
    Str& addenda = s.continuation;
    addenda.clear();
    const Str& signature = g.ExtensionValue5;
    const std::int32_t length = StrLen(signature);
    if (length > 10) {
        // The announced total is length \ 230 + 1, as the host has always received it.
        for (std::int32_t at = 1; at <= length; at += 230) {
            const Str part = StrMid(signature, at, 230);
            addenda += "S01" + itemText + "0" + Str(1, static_cast<char>(g.DeviceType)) + "00" +
                       StrZeroPadInt(length / 230 + 1, 2) + StrZeroPadInt(StrLen(part), 3) + part +
                       "\xff";
            ++count;
        }
    }
    if (!piece.empty()) {
        addenda += "C01" + itemText + StrMidFrom(piece, 4) + "\xff";
        ++count;
    }
    Put(record, 110, 2, StrZeroPadInt(count, 2));
    if (kindD) {
        Put(record, 98, 1, "9");
        Put(record, 104, 6, s.sequenceNumber);
        if (!s.extraCents.empty()) Put(record, 99, 5, StrZeroPadSigned(s.extraCents, 5));
        s.settleBlock = record;
        return;
    }
    Str phone = FormatSetting(4);
    const Str approval7 = StrMid(s.approval, 7, 1);
    const Str mailBlock = Fill(StrDigitsOnly(phone), LayoutFill::Left, 10) +
                          Fill(s.industry[5], LayoutFill::Left, 15) +
                          (approval7.empty() || approval7 == " " ? Str("U") : approval7);
    if (mailOrder && (slot == 0 || slot == 1))
        addenda += "D01" + itemText + "1" + mailBlock + "2" + "0000" + "Y" + "\xff";
    if ((purchase || replyAt != 0) && slot == 0) {
        const Str tax = s.industry[9];
        const Str block = Fill("1" + FieldByCode("CMt", s.sequenceNumber), LayoutFill::Left, 26) +
                          Fill(FieldByCode("CMW", s.industry[5]), LayoutFill::Left, 17);
        addenda += "VP1" + itemText + StrZeroPadSigned(AmountToCents(tax), 12) +
                   (tax.empty() ? "0" : "1") + block + "\xff";
        if (purchase) {
            Str fieldTemplate = MsgText(504), fields;
            std::int32_t mode = s.lineItemSlot;
            FormatFieldsByTemplate(fieldTemplate, fields, mode);
            addenda += "VP2" + itemText + fields + "\xff";
        }
    } else if ((purchase || replyAt != 0) && slot == 1) {
        addenda += "MP1" + itemText + SummaryBlock4(s) + YesNo4() +
                   StrZeroPadInt(s.lineItemCount + 1, 2) + "\xff";
    }
    s.settleBlock = record;
}

// Processors "V", "k", "m", "v" and "3": the "D@" record of "v" with its flags, industry,
// purchase-card and airline data, the "5" record of the others, and the purchase-card line
// items.
Str Twelve(const Str& value) { return StrZeroPadSigned(value, 12); }

Str YearFirst(const Str& mmddyy) { return StrRight(mmddyy, 2) + StrLeft(mmddyy, 4); }

// The PS/2000 data as the host takes it with the pass option: blank-filled, the empty form
// for no data, and in slot 1 reordered.
void NormalisePs2000V(Str& ps, std::int32_t slot) {
    ps += Str(22, ' ');
    if (ps.find_first_not_of(' ') == Str::npos) {
        ps = Str(3, ' ') + Str(15, '0') + Str(4, ' ');
    } else if (slot == 1 && StrMid(ps, 4, 9) != Str(9, '0')) {
        ps = StrMid(ps, 1, 1) + StrMid(ps, 17, 2) + StrMid(ps, 13, 4) + StrMid(ps, 4, 9) +
             StrMid(ps, 19, 2) + StrMid(ps, 2, 2) + StrMid(ps, 21, 2);
    }
}

void LineItemV(SettleModuleState& s) {
    ++s.vLineNumber;
    Str fieldTemplate = MsgText(507), fields;
    std::int32_t mode = s.vLineSlot;
    FormatFieldsByTemplate(fieldTemplate, fields, mode);
    if (s.vLineSlot != 0) return;
    const Str product =
        Hundredths(StrSumInt(StrMulInt(StrMid(fields, 103, 12), StrMid(fields, 13, 12)), "50"));
    const Str extended =
        StrDiffInt(StrSumInt(product, StrMid(fields, 25, 12)), StrMid(fields, 104, 12));
    s.settleBlock = "L@@~~" + StrZeroPadInt(s.vLineNumber, 3) + StrLeft(fields, 64) +
                    Twelve(extended) + StrMidFrom(fields, 77);
}

// The values the two records derive once per transaction, by their place in the tables.
enum VPart : std::size_t {
    kVFlags,
    kVType,
    kVAddress,
    kVEntry,
    kVIndicator,
    kVResponse4,
    kVCode,
    kVResponse14,
    kVResponse32,
    kVResponse54,
    kVCapture,
    kVSlotCharacter,
    kVTotal,
    kVSecondStored,
    kVIndustry,
    kVSlotText,
    kVMonthDay,
    kVParts
};

constexpr std::array<LayoutField, 17> kDetailVD = {{
    {"D@", LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVFlags}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVType}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVAddress}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVEntry}, LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::account, LayoutFill::Left, 22, 0},
    {LayoutDerived{kVIndicator}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVResponse4}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVCode}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVResponse14}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVResponse32}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVResponse54}, LayoutFill::AsStored, 0, 0},
    {"                    ", LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVCapture}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVSlotCharacter}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVTotal}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVSecondStored}, LayoutFill::AsStored, 0, 0},
}};

constexpr std::array<LayoutField, 9> kDetailV5 = {{
    {"5", LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVIndustry}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVCode}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVSlotText}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVMonthDay}, LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::account, LayoutFill::Left, 22, 0},
    {LayoutDerived{kVEntry}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVAddress}, LayoutFill::AsStored, 0, 0},
    {LayoutDerived{kVTotal}, LayoutFill::AsStored, 0, 0},
}};

// Merchant types of the set file as this format names them.
struct MerchantV {
    bool hs, a, fb, i, l, x, mail;
};

MerchantV MerchantTypesV() {
    const auto& g = G();
    return {g.IndustryLodgingKind != 0, g.IndustryAutoRental != 0, g.IndustryFoodOrBar != 0,
            g.IndustryCruise != 0,      g.IndustryAirline != 0,    g.IndustryGasKind == 1,
            g.IndustryMailOrder != 0};
}

char AddressCharacterV(char processor) {
    const auto& g = G();
    if (g.IndustryGasKind == 1) return 'E';
    if (g.CardSwiped == 0 && g.RoleFieldIndexA != -1) {
        const bool zip = !StrLTrim(StrRTrim(FieldAt(g.RoleFieldIndexA))).empty();
        return (g.CardTypeSlot < 2 || processor == 'v') && zip ? 'N' : '@';
    }
    if ((g.AuxDeviceMode == 0 || g.AuxDeviceMode >= 4) && g.CardReaderFlag != 0)
        return g.Track2Present != 0 || g.FormKindE != 0 ? 'B' : 'Z';
    return '@';
}

// The industry, tax and airline parts of a "D@" record; the airline record replaces it.
void IndustryPartsV(SettleModuleState& s, const MerchantV& m, char address, const Str& response,
                    const Str& tax, bool taxOrFolio, Str& record) {
    const auto& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const auto& i = s.industry;  // 0 stay, 1 arrival, 2 departure, 5 folio, 6 extras, 7 "Cme"
    Str folio = i[5];
    if (address == 'N' || m.hs || m.a || m.i || m.mail) {
        record += s.firstStored + (address == 'N' || m.mail ? "1" : (m.a ? "3" : "4")) +
                  Fill(folio, LayoutFill::Left, 25);
        if (m.hs || m.a || m.i) {
            char program = StrMid(response, 67, 1)[0];
            if (program == '0' || program == ' ' || program == 0) program = m.a ? 'A' : 'H';
            const bool noShow = g.WorkString == "CN";
            record += Str(1, program) +
                      (noShow ? (slot == 3 ? "2" : "1") : (slot == 3 ? " " : "0")) + i[7] +
                      YearFirst(i[1]);
            if (slot == 3) {
                record += "1" + YearFirst(i[2]) + i[0] + Twelve(i[6]);
            } else if (m.a && slot == 1) {
                Str renter(51, ' ');
                Put(renter, 1, 20, i[12]);
                Put(renter, 21, 18, FieldByCode("CMh", FormatSetting(5)));
                Put(renter, 39, 3, FieldByCode("cme", FormatSetting(6)));
                record += renter;
            }
        }
    }
    if (slot == 0 && g.PurchaseCardMatch != 0 && g.PurchaseCardMode == -1 && taxOrFolio) {
        folio = FieldByCode("CMOE02", "");
        record += "1" + Twelve(tax) + Fill(folio, LayoutFill::Left, 16);
    }
    if (m.l) {
        Str air = " 0101" + Str(70, ' ');
        Put(air, 6, 13, FieldByCode("a03", Fill(folio, LayoutFill::Left, 25)));
        Put(air, 19, 20, FieldByCode("a05", ""));
        const Str date = FieldByCode("a11", "");
        Put(air, 39, 6, date.empty() ? s.dateMMDDYY : DateToMMDDYY(date));
        const Str legs = FieldByCode("a06", Str(20, ' '));
        const Str carriers = FieldByCode("a07", Str(8, ' ')),
                  classes = FieldByCode("a08", Str(24, ' '));
        Put(air, 45, 3, StrMid(legs, 2, 3));
        for (std::int32_t leg = 0; leg < 4; ++leg)
            Put(air, 48 + 7 * leg, 7,
                StrMid(carriers, 1 + 2 * leg, 2) + StrMid(classes, 1 + 6 * leg, 1) +
                    StrMid(legs, 5 + 4 * leg, 4));
        record = air;
    }
}

void RecordV(SettleModuleState& s, char p) {
    auto& g = G();
    if (s.pendingItem != 0) return LineItemV(s);
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot, mode = g.PurchaseCardMode;
    const bool purchase = g.PurchaseCardMatch != 0;
    const MerchantV m = MerchantTypesV();
    const std::int32_t length = g.ExtensionValue3Length;
    const bool short15 = length == 15;
    Str response = StrLeft(g.ExtensionValue3, length) + Str(66, '0');
    if (purchase && slot == 0 && mode == 1) {
        s.vLineNumber = 0;
        s.vLineCount = StrValInt(FieldAt(g.FormFieldTotal - 1));
        s.vLineSlot = slot;
    }
    const char entry = mode == 1           ? '@'
                       : p == 'k'          ? 'T'
                       : g.CardSwiped == 0 ? 'X'
                                           : (g.Track1Present != 0 ? 'H' : 'D');
    const char address = AddressCharacterV(p);
    char code = '5';
    if (cls == 4) {
        code = p == 'v' ? '9' : '6';
        if (p != 'k') s.approval = Str(6, ' ');
        s.secondCents.clear();
    } else if (p == 'v') {
        code = cls == 3 || short15 ? 'E' : StrMid(response, 13, 1)[0];
    } else if (p != 'M' && (address == 'N' || m.mail)) {
        code = '2';
    }
    Str tax = AmountToCents(s.industry[9]);
    const bool taxOrFolio = !s.industry[9].empty() || !s.industry[5].empty();
    if (FormatSetting(29) == "2")
        for (Str* amount :
             {&s.cents, &s.totalCents, &s.secondStored, &s.firstStored, &s.secondCents, &tax})
            *amount += "00";
    if (cls == 3 || cls == 4) s.secondStored = "0";
    s.secondStored = Twelve(s.secondStored);
    s.totalCents = Twelve(s.totalCents);

    std::array<Str, kVParts> d;
    d[kVAddress] = Str(1, address);
    d[kVEntry] = Str(1, entry);
    d[kVCode] = Str(1, code);
    d[kVTotal] = s.totalCents;
    LayoutValues v{s, p, {}, {}, {}, d.data()};
    if (p == 'v') {
        const bool keyedMail = g.CardSwiped == 0 && m.mail;
        d[kVType] = cls == 4 ? "CR" : (keyedMail || address == 'N' ? "56" : "54");
        char f1 = '@', f2 = '@', f3 = '@';
        if (m.hs || m.i) {
            f3 = 'P';
            if (slot == 3) f2 = 'A';
        }
        if (m.a && slot == 1) f1 = 'A';
        if (m.fb) f3 = static_cast<char>(f3 + 2);
        if (address == 'N' || m.mail) f3 = static_cast<char>(f3 + 4);
        if (m.a) f3 = static_cast<char>(f3 + 8);
        if (m.l) f2 = static_cast<char>(f2 + 4);
        if (slot == 0 && purchase) {
            if (mode == -1 && taxOrFolio)
                f2 = static_cast<char>(f2 + 2);
            else if (mode == 1)
                f1 = static_cast<char>(f1 + 6);
        }
        d[kVFlags] = Str{f1, f2, f3};
        StrMidAssign(response, 20, 6, s.approval);
        d[kVIndicator] = mode == 1 ? "N" : "Y";
        if (cls == 3 || cls == 4 || short15) {
            StrMidAssign(response, 18, 2, "  ");
            StrMidAssign(response, 4, 1, "N");
            if (short15) {
                StrMidAssign(response, 14, 4, StrRight(s.sequenceNumber, 4));
                StrMidAssign(response, 26, 12, s.dateMMDDYY + s.timeKey);
            }
        }
        d[kVResponse4] = StrMid(response, 4, 1);
        d[kVResponse14] = StrMid(response, 14, 16);
        d[kVResponse32] = StrMid(response, 32, 6);
        d[kVResponse54] = StrMid(response, 54, 1);
        d[kVCapture] = cls == 8 && s.statusLetter == "C" ? "10" : "00";
        d[kVSlotCharacter] = StrMid(s.slotText2, 13, 1);
        d[kVSecondStored] = s.secondStored;
        Str record = LayOut(kDetailVD, v);
        if (m.a && slot == 1) record[2] = 'A';
        s.firstStored = cls == 3 || cls == 4 ? Str(12, '0') : Twelve(s.firstStored);
        if (s.passOption != 0) NormalisePs2000V(s.ps2000, slot);
        StrMidAssign(record, 58, 19, StrMid(s.ps2000, 4, 19));
        if (g.Track2Present != 0) record += StrMid(response, 55, 12) + StrRight(response, 11);
        if (m.fb) record += Twelve(s.secondCents);
        IndustryPartsV(s, m, address, response, tax, taxOrFolio, record);
        if (purchase && mode == 1) {
            Str fieldTemplate = MsgText(525), text;
            std::int32_t itemSlot = s.vLineSlot;
            FormatFieldsByTemplate(fieldTemplate, text, itemSlot);
            Str header = "1" + Str(117, ' ');
            Put(header, 2, 117, text);
            Put(header, 2, 25, FieldAt(0));
            Put(header, 27, 1, "1");
            Put(header, 40, 3, StrZeroPadInt(s.vLineCount, 3));
            Put(header, 60, 20, g.MerchantField19Text);
            Put(header, 93, 1, "1");
            fieldTemplate = MsgText(510);
            text.clear();
            FormatFieldsByTemplate(fieldTemplate, text, itemSlot);
            record += header + Fill(text, LayoutFill::Left, 96);
        }
        s.settleBlock = record;
        return;
    }

    d[kVIndustry] = m.fb && p != 'm' ? "9" : "4";
    d[kVSlotText] = StrMid(s.slotText4 + kFs, 22, 8);
    d[kVMonthDay] = StrLeft(s.dateMMDDYY, 4);
    Str record = LayOut(kDetailV5, v);
    Str second = Twelve(s.secondCents), total = s.totalCents;
    if (p == 'k') {
        second += "0";
    } else if (p != 'm') {
        const Str c = StrMid(response, 45, 1);
        second += c.empty() || static_cast<unsigned char>(c[0]) < 32 || c[0] == 127 ? Str(" ") : c;
    }
    if ((p == 'V' && s.passOption != 0) || p == 'm') {
        if (p == 'V') StrMidAssign(record, 1, 2, m.fb ? "JH" : "JG");
        if (p == 'm')
            total += "0";
        else if ((g.WorkString == "CT" || g.WorkString == "CA") && m.fb)
            total = s.secondStored;
        NormalisePs2000V(s.ps2000, slot);
        if (p == 'm') {
            second = Str(12, '0');
            if (!s.ps2000.empty() && s.ps2000[0] == 'N') s.ps2000.insert(1, "00");
        } else {
            second = StrRight(s.timeKey, 2) + second + StrMid(s.ps2000, 2, 2);
        }
        second += StrMid(s.ps2000, 1, 1) + StrMid(s.ps2000, 4, 19) + total;
    }
    if (p == 'm') s.approval = StrZeroPad(StrLTrim(StrRTrim(s.approval)), 6);
    record += " " + StrMid(response, 10, 1) + StrLeft(s.approval, 6) +
              StrZeroPadInt(s.recordCounter, 4) + StrLeft(s.timeKey, 4) + second;
    if (p == 'm') {
        StrMidAssign(record, 53, 1, cls == 4 ? "5" : (cls == 3 ? "4" : "1"));
    } else if (p == 'k') {
        StrMidAssign(record, 52, 2, s.statusLetter + "1");
        StrMidAssign(record, 60, 4, "0" + StrRight(s.sequenceNumber, 3));
        const char kind = cls == 4   ? '2'
                          : cls == 3 ? '3'
                                     : (StrLeft(s.statusField, 1) == "V" ? '5' : '1');
        record += kFs + "0" + (slot == 0 ? Str("VC") : g.CardTypeCode) + Str(1, kind) + "  ";
    }
    s.settleBlock = record;
}

void Record4(SettleModuleState& s) {
    const Str piece = CommonValues4(s);
    if (G().PurchaseCardLevel3 == 1 || G().PurchaseCardMode != 0)
        Fixed4(s, piece);
    else
        Message4(s, piece);
}

}  // namespace

Str LayOut(std::span<const LayoutField> layout, const LayoutValues& values) {
    Str out;
    LayOutOnto(out, layout, values);
    return out;
}

namespace {

// The record fields a layout reads, taken once per layout rather than once per field.
struct LayoutContext {
    const LayoutValues& values;
    const decltype(EngineGlobals::FieldValueArray)& fields;
    Str& scratch;

    std::string_view Field(std::int32_t index) const {
        return index >= 0 && index <= 20 ? std::string_view(fields[static_cast<std::size_t>(index)])
                                         : std::string_view();
    }
};

std::string_view ValueOf(const LayoutSource& source, const LayoutContext& c) {
    const LayoutValues& values = c.values;
    switch (source.kind) {
        case LayoutSource::Kind::Working:
            return values.s.*source.working;
        case LayoutSource::Kind::Part:
            return Part(values.s.*source.working, source.from, source.count);
        case LayoutSource::Kind::Derived:
            return values.derived[source.number];
        case LayoutSource::Kind::Constant:
            return source.text;
        case LayoutSource::Kind::Field:
            return c.Field(static_cast<std::int32_t>(source.number));
        case LayoutSource::Kind::FieldOf:
            return c.Field(values.s.*source.fieldOf);
        case LayoutSource::Kind::Code:
            c.scratch = FieldByCode(source.text, "");
            return c.scratch;
        case LayoutSource::Kind::Routine:
            break;
    }
    c.scratch.clear();
    return source.routine(values, c.scratch);
}

// The first and last sizeof(Word) characters of n (sizeof(Word) <= n < 2 sizeof(Word)), both
// loaded before either is stored.
template <class Word>
void CopyTwoWords(char* to, const char* from, std::size_t n) {
    Word a, b;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, from + n - sizeof b, sizeof b);
    std::memcpy(to, &a, sizeof a);
    std::memcpy(to + n - sizeof b, &b, sizeof b);
}

// Copies n characters in a few fixed-size moves (a field is mostly shorter than 16); every load
// comes before its store, so the value may lie in the record itself.
void CopyShort(char* to, const char* from, std::size_t n) {
    if (n >= 16)
        std::memmove(to, from, n);
    else if (n >= 8)
        CopyTwoWords<std::uint64_t>(to, from, n);
    else if (n >= 4)
        CopyTwoWords<std::uint32_t>(to, from, n);
    else if (n >= 2)
        CopyTwoWords<std::uint16_t>(to, from, n);
    else if (n == 1)
        *to = *from;
}

}  // namespace

namespace {

// Joins a layout's fields in a buffer of its own and appends them to the record in one step:
// most records fit in it whole.
class Joiner {
  public:
    explicit Joiner(Str& out) : out_(out) {}
    Joiner(const Joiner&) = delete;
    Joiner& operator=(const Joiner&) = delete;

    void Put(char c) {
        if (n_ == sizeof buffer_) Flush();
        buffer_[n_++] = c;
    }
    void Put(std::string_view value) {
        if (value.size() > sizeof buffer_ - n_) {
            // The value may lie in the record itself, which the flush can move.
            const Str copy(value);
            Flush();
            out_ += copy;
            return;
        }
        CopyShort(buffer_ + n_, value.data(), value.size());
        n_ += value.size();
    }

    void Flush() {
        out_.append(buffer_, n_);
        n_ = 0;
    }

  private:
    Str& out_;
    char buffer_[480];
    std::size_t n_ = 0;
};

}  // namespace

void LayOutOnto(Str& out, std::span<const LayoutField> layout, const LayoutValues& values) {
    static Str scratch;  // the engine runs on one thread; the buffer keeps its room
    const LayoutContext c{values, G().FieldValueArray, scratch};
    Joiner joined(out);
    for (const LayoutField& field : layout) {
        if (field.separator != 0) joined.Put(field.separator);
        const std::string_view value = ValueOf(field.value, c);
        if (field.fill == LayoutFill::AsStored && field.width <= 0)
            joined.Put(value);
        else
            joined.Put(Fill(Str(value), field.fill, field.width));
    }
    joined.Flush();
}

void LayOutOver(Str& record, std::span<const LayoutField> layout, const LayoutValues& values) {
    static Str scratch;  // the engine runs on one thread; the buffer keeps its room
    static Str filled;
    const LayoutContext c{values, G().FieldValueArray, scratch};
    for (const LayoutField& field : layout) {
        std::string_view value = ValueOf(field.value, c);
        if (field.fill != LayoutFill::AsStored) {
            filled = Fill(Str(value), field.fill, field.width);
            value = filled;
        }
        // A field past the record's end, or of no width, leaves it as it is.
        const std::size_t at = static_cast<std::size_t>(field.position) - 1;
        if (field.position < 1 || field.width < 1 || at >= record.size()) continue;
        const std::size_t n =
            std::min({static_cast<std::size_t>(field.width), value.size(), record.size() - at});
        CopyShort(record.data() + at, value.data(), n);
    }
}

bool LayoutDetailRecord(SettleModuleState& s, char processor) {
    if (processor == '4') {
        Record4(s);
        return true;
    }
    if (processor == 'P') {
        LayoutValues v{s, 'P', {}, {}, {}};
        LayOutOnto(s.settleBlock, kDetailP, v);
        ++s.messageCount;
        return true;
    }
    if (processor == 'q') {
        RecordQ(s);
        return true;
    }
    if (processor == 'V' || processor == 'k' || processor == 'm' || processor == 'v' ||
        processor == '3') {
        RecordV(s, processor);
        return true;
    }
    if (processor == 'r') {
        RecordR(s);
        return true;
    }
    if (processor == 'g') {
        RecordG(s);
        return true;
    }
    if (processor == 'Y') {
        RecordY(s);
        return true;
    }
    if (processor == 'y') {
        RecordLowerY(s);
        return true;
    }
    if (processor == 'I') {
        RecordI(s);
        return true;
    }
    if (processor == 'E') {
        RecordE(s);
        return true;
    }
    if (processor == 'p') {
        RecordLowerP(s);
        return true;
    }
    if (processor == 'u') {
        RecordLowerU(s);
        return true;
    }
    if (processor == 'D') {
        RecordD(s);
        return true;
    }
    if (processor == 'h' || processor == 'L' || processor == 'n' || processor == 'f') {
        RecordF(s, processor);
        return true;
    }
    if (processor == 'N' || processor == 'b') {
        RecordNb(s);
        return true;
    }
    if (processor == 'T') {
        if (G().DeviceType == 4)
            SignaturePadT(s);
        else
            StandardT(s);
        return true;
    }
    if (processor != 's' && processor != 'S') return false;
    LayoutValues v{s, processor, IndustryTailS(s), ReferenceS(s, processor),
                   G().CardSwiped != 0 ? kFs : Str(1, '\x0b')};
    if (processor == 's')
        LayOutOnto(s.settleBlock, kDetailS16, v);
    else
        LayOutOnto(s.settleBlock, kDetailS25, v);
    return true;
}

}  // namespace zov
