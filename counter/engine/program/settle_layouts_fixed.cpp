// Settlement detail records of fixed width: processors "s" and "S", "T", "q", "Y", "I" and "D".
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

}  // namespace

// The detail record of processors "s" and "S".
void RecordS(SettleModuleState& s, char processor) {
    LayoutValues v{s, processor, IndustryTailS(s), ReferenceS(s, processor),
                   G().CardSwiped != 0 ? kFs : Str(1, '\x0b')};
    if (processor == 's')
        LayOutOnto(s.settleBlock, kDetailS16, v);
    else
        LayOutOnto(s.settleBlock, kDetailS25, v);
}

namespace {

// Processor "T": the standard record and the signature pad's record.
std::string_view TxnCharacterT(const LayoutValues&, Str&) { return G().FormKind == 4 ? "6" : "5"; }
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
    s.settleBlock = LayOut(kDetailTPad, v) + kFs + SlotTextT(s) + Str(6, kFieldSeparator) +
                    StrLeft(signature, 900) + kFs + ApprovalFieldT(s) + kFs +
                    StrLeft(s.dateMMDDYY, 4) + kFs + kFs;
}

}  // namespace

void RecordT(SettleModuleState& s, char) {
    if (G().DeviceType == 4)
        SignaturePadT(s);
    else
        StandardT(s);
}

namespace {

// Processor "q": the 80-character upload record and, without a billing address 2 field, its
// addendum record in the continuation buffer.
const Str* RecordField(std::int32_t index) {
    return index >= 0 && index <= 20 ? &G().FieldValueArray[static_cast<std::size_t>(index)]
                                     : nullptr;
}

}  // namespace

void RecordQ(SettleModuleState& s, char) {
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

namespace {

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

}  // namespace

void RecordY(SettleModuleState& s, char) {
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
        record += kFs + addendum + kFs + Ps2000Y(s, kFieldSeparator, false);
    else if (!addendum.empty())
        record += kFs + addendum;
    s.settleBlock = record;
}

namespace {

// Processor "I": a 64-character record, each field written whole from its position (a later
// field overwrites what an earlier one ran into).

}  // namespace

void RecordI(SettleModuleState& s, char) {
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

namespace {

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

}  // namespace

void RecordD(SettleModuleState& s, char) {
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

}  // namespace zov::layouts
