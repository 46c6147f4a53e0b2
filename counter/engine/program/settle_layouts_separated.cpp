// Settlement detail records of separated fields: processors "P", "r", "g", "N" and "b", "y", "E",
// "h", "L", "n" and "f", "p" and "u".
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "hostmsg/processor_g.h"
#include "program/settle_layout_groups.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov::layouts {

namespace {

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
    {&SettleModuleState::totalCents, LayoutFill::AsStored, 0, kFieldSeparator},
    {TypeClassEntryP, LayoutFill::AsStored, 0, kFieldSeparator},
    {LayoutPart{&SettleModuleState::approval, 1, 6}, LayoutFill::AsStored, 0, 0},
    {" ", LayoutFill::AsStored, 0, 0},
    {&SettleModuleState::dateMMDDYY, LayoutFill::AsStored, 0, 0},
    {LayoutPart{&SettleModuleState::timeKey, 1, 4}, LayoutFill::AsStored, 0, 0},
    {SequenceLast4, LayoutFill::AsStored, 0, 0},
    {"\x1e", LayoutFill::AsStored, 0, kFieldSeparator},
}};

}  // namespace

void RecordP(SettleModuleState& s, char) {
    LayoutValues v{s, 'P', {}, {}, {}};
    LayOutOnto(s.settleBlock, kDetailP, v);
    ++s.messageCount;
}

namespace {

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

}  // namespace

void RecordR(SettleModuleState& s, char) {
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

namespace {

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
        const std::size_t fs = text.find(kFieldSeparator);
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
    {LayoutDerived{kGCode1}, LayoutFill::AsStored, 0, kFieldSeparator},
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

}  // namespace

void RecordG(SettleModuleState& s, char) {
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

namespace {

// Processors "N" and "b": the short comma-separated record.

}  // namespace

void RecordNb(SettleModuleState& s, char) {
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

namespace {

// Processor "y": the record after RS with the stored response, the industry block and the
// PS/2000 data.

}  // namespace

void RecordLowerY(SettleModuleState& s, char) {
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

namespace {

// Processor "E": an FS-separated message ended by RS, two to a block.

}  // namespace

void RecordE(SettleModuleState& s, char) {
    const auto& g = G();
    Str date = s.dateMMDDYY, time = s.timeKey;
    Str text = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    for (std::int32_t part = 1; part <= 8; ++part) {
        const std::size_t fs = text.find(kFieldSeparator);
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

namespace {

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

}  // namespace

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

namespace {

// Processor "p": the record with its GS-separated industry group, ended by RS.

}  // namespace

void RecordLowerP(SettleModuleState& s, char) {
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

namespace {

// Processor "u": the record with a fixed head, the host's reply text and code and the
// industry tail (built in the continuation buffer).

}  // namespace

void RecordLowerU(SettleModuleState& s, char) {
    auto& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const Str status = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    Str replyText, replyCode = "000";
    const std::size_t first = status.find(kFieldSeparator);
    if ((slot == 0 || slot == 1) && first != Str::npos) {
        const Str rest = status.substr(first + 1);
        const std::size_t second = rest.find(kFieldSeparator);
        if (second == Str::npos) {
            replyCode = rest;
        } else {
            replyText = rest.substr(0, second);
            const Str after = rest.substr(second + 1);
            replyCode = after.substr(0, after.find(kFieldSeparator));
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

}  // namespace zov::layouts
