// Settlement detail records of processors "V", "k", "m", "v" and "3".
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

}  // namespace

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

}  // namespace zov::layouts
