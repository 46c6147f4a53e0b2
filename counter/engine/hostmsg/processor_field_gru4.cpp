// The processor message builder's branches of g and r, u, 4, 7, @, 9 and A.
#include "hostmsg/processor_field_parts.h"

namespace zov::processor_field {

// ---------------------------------------------------------------------------------------------
// g and r.

namespace {

struct PsTag {
    const char* tag;
    std::int32_t start, count;  // characters of the PS/2000 data sent when not all blank
};

constexpr PsTag kGPsTags[] = {{"b", 4, 15}, {"c", 19, 4}, {"d", 23, 1}, {"e", 2, 2}};

}  // namespace

void ProcessorLowerG(Args& a, Context& c) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind;
    Str second = a.TipCents;
    if (Debit()) {
        a.FieldText = Behind(3) + kFS + a.FieldText;
        second = a.CashBackCents;
    } else if (a.CXMode != 0) {
        a.FieldText = a.PriorAmount3;
        second = a.PriorAmount1 + kFS + StrLeft(Replied(c).ResponseText, 6);
    }
    a.FieldText += kFS + second;
    if (Credit()) {
        Str block;
        if (cls == 3 || cls == 4 || cls == 5) {
            block = kFS + a.PriorAmount2;
            if (cls == 3 && Has(g.RoleFieldIndexC)) block += kFS + Field(g.RoleFieldIndexC);
            Str time = g.ExtensionValue2;
            block += Repeat(3, kFS) + DateToKey(g.ExtensionValue1) + TimeToKey(time);
        }
        block += kFS;
        if (g.CardTypeSlot == 0) {
            block += "a";
            if (LodgingHS() || AutoRental() || LodgingI() || CardNotPresent()) {
                const Str& ps = Replied(c).Ps2000Data;
                if (a.CXMode != 0 || a.CGCIMode == 1) {
                    if (a.CGCIMode == 1)
                        block += "I";
                    else if (StrGreater(StrLeft(ps, 1), " "))
                        block += StrLeft(ps, 1);
                    for (const PsTag& t : kGPsTags) {
                        const Str v = StrMid(ps, t.start, t.count);
                        if (StrGreater(v, Blanks(t.count))) block += t.tag + v;
                    }
                } else {
                    block += Gathered(c).CmPFlag == g.MarkerLetter ? "P" : "Y";
                }
                if (a.CXMode != -1 && !CardNotPresent()) {
                    block += "f" + Gathered(c).MarketKind + "g" + Gathered(c).StayDays;
                    if (StrGreater(Gathered(c).ProgramLetter, " "))
                        block += "h" + Gathered(c).ProgramLetter;
                }
            } else {
                block += "Y";
            }
        }
        if (a.CXMode == 0) {
            block += kFS;
            if (a.HasAvsData != 0) {
                Str address;
                Pack(kZipStreetBlock, {a.AvsZip, a.AvsStreet}, address);
                block += address;
            }
        }
        a.FieldText += block + kFS;
    }
    if (a.CXMode == 0) {
        a.FieldText += kFS + kFS + StrLeft(TxnCode(), 4);
        if (Debit() && cls == 4) a.FieldText += Repeat(5, kFS);
        if (Debit()) a.FieldText += kFS + Behind(4);
        a.FieldText += kFS + StrMid(a.SlotSetup, 4, 4);
        if (Debit()) a.FieldText += kFS;
    }
    c.Cursor = LastField();
}

namespace {

// Field codes whose values the general "r" record lists, before and after the address part.
const Str kRFrontCodes[] = {"CMP", "CMo", "CMR", "CMp"};

const Str kRBackCodes[] = {"CMX", "CM1", "CM2"};

const Str kNoDefault;

// The house number: the first word of the street's first five characters, when it starts with
// a digit.
Str StreetNumber(const Str& street) {
    const Str front = StrLeft(street, 5);
    const std::int32_t blank = StrFindText(front, " ");
    const Str word = blank > 0 ? StrLeft(front, blank - 1) : front;
    return StrGreater(StrLeft(word, 1), "9") ? Str() : word;
}

}  // namespace

void ProcessorLowerR(Args& a, Context& c) {
    const auto& g = G();
    Str record = "6", part = a.CGCIMode == 1 ? "I" : "", data;
    if (Debit()) {
        if (Has(g.CashBackFieldIndex))
            a.FieldText = AmountDisplay(StrSumInt(a.TotalCents, a.CashBackCents));
        a.FieldText = Behind(3) + kFS + a.FieldText;
        part = Repeat(15, kFS) + Behind(4);
        data = StrLeft(TxnCode(), 8);
    } else if (LodgingHS()) {
        record = "4";
        part = kFS + Gathered(c).IndustryDetail + kFS + AmountDisplay(a.PriorAmount1) + kFS;
    } else if (Tips()) {
        record = "2";
        part = kFS + Field(g.AmountFieldIndex) + Repeat(3, kFS) + AmountDisplay(a.TipCents) + kFS +
               kFS + TxnCode() + kFS;
    } else if (StrLeft(HeaderText(), 1) == "I") {
        record = "3";
    } else {
        part.reserve(96);
        for (const Str& code : kRFrontCodes) (part += kFS) += FieldByCode(code, kNoDefault);
        if (g.CardSwiped == 0 && CardNotPresent()) part += "1";
        if (a.HasAvsData != 0)
            (((part += kFS) += a.AvsZip) += kFS) += StreetNumber(a.AvsStreet);
        else
            (part += kFS) += kFS;
        for (const Str& code : kRBackCodes) (part += kFS) += FieldByCode(code, kNoDefault);
        ((part += kFS) += Customer(c)).append(5, kFS[0]);
    }
    if (g.FormKind == 2)
        data += kFS + "00000";
    else
        data += StrRTrim(StrLeft(StrLTrim(Field(0)), 8)) + kFS + StrRight(a.SequenceText, 1) +
                StrRight(ItemSequence(), 3) + "0";
    a.FieldText.reserve(a.FieldText.size() + data.size() + record.size() + part.size() + 2);
    ((((a.FieldText += kFS) += data) += kFS) += record) += part;
    c.Cursor = LastField();
}

// ---------------------------------------------------------------------------------------------
// u.

namespace {

enum class UTail : std::uint8_t { Detail, Tips, Account };

struct UTailRule {
    bool (*applies)();
    const char* code;
    UTail text;
};

bool Always() { return true; }

bool Communications() { return G().IndustryCommunications != 0; }

// The coded tail of the industry part: the first rule that applies.
constexpr UTailRule kUTailRules[] = {
    {AutoRental, "5", UTail::Detail},
    {LodgingAny, "3", UTail::Detail},
    {Tips, "2", UTail::Tips},
    {CardNotPresent, "7", UTail::Detail},
    {Communications, "8", UTail::Detail},
    {Always, "4", UTail::Account},
};

}  // namespace

void ProcessorLowerU(Args& a, Context& c) {
    const auto& g = G();
    const Str amount = a.FieldText;
    if (KindG()) {
        a.FieldText = "000" + kFS + "000" + "1" + kFS + amount + kFS + amount;
        c.Cursor = LastField();
        return;
    }
    const Str header = StrLeft(HeaderText(), 1);
    bool noIndustryPart = true;
    if (header == "L" || g.IndustryModeFlag != 0 || LodgingHS() || g.IndustryGasKind != 0 ||
        AutoRental() || CardNotPresent() || LodgingI() || g.IndustryAirline != 0) {
        noIndustryPart = false;
        a.FieldText += kFS + "00000000" + kFS;
        Str middle;
        if (Debit()) {
            a.FieldText += Behind(4);
            middle = AmountDisplay(a.CashBackCents);
        } else {
            const char* stay = LodgingAny() ? "H" : AutoRental() ? "A" : "";
            if (*stay != 0) a.FieldText += stay + Gathered(c).CmPFlag + Gathered(c).StayDays;
        }
        a.FieldText += kFS + middle + kFS;
        if (header == "L" || CardNotPresent()) {
            for (const UTailRule& rule : kUTailRules) {
                if (!rule.applies()) continue;
                Str text = Gathered(c).IndustryDetail;
                if (rule.text == UTail::Tips) {
                    Str tip;
                    if (!Fit(AmountDisplay(a.TipCents), 8, tip)) return;
                    text = a.SequenceText + StrRight(ItemSequence(), 2) + "02" + tip +
                           StrZeroPad(TxnCode(), 8);
                } else if (rule.text == UTail::Account) {
                    text = StrZeroPad(Field(0), 6) + Str(20, '0');
                }
                a.FieldText += Str("00") + rule.code + text;
                break;
            }
        }
    }
    if (!Debit()) {
        Str tail = noIndustryPart ? Repeat(4, kFS) : Str();
        if (Has(g.RoleFieldIndexC))
            tail += Field(g.RoleFieldIndexC);
        else if (g.FormKind == 7 || g.FormKind == 8)
            tail += Replied(c).ResponseText;
        if (a.HasAvsData != 0) {
            Str zip = StrLeft(a.AvsZip, 9);
            zip.append(static_cast<std::size_t>(9 - StrLen(zip)), '9');
            tail += kFS + kFS + a.AvsStreet + kFS + zip;
        }
        a.FieldText += kFS + tail;
        if (g.IndustryModeFlag != 0 && g.CardRangeFlag != 0) {
            Str block;
            if (!Pack(g.CardTypeSlot == 3 ? kCustomerBlockSlot3 : kCustomerBlock,
                      {Customer(c), Gathered(c).IndustryDetail, AmountToCents(Tax(c))}, block))
                return;
            if (a.HasAvsData == 0) a.FieldText += Repeat(3, kFS);
            a.FieldText += kFS + block;
        }
    }
    c.Cursor = LastField();
}

// ---------------------------------------------------------------------------------------------
// 4.

void Processor4(Args& a, Context& c) {
    auto& g = G();
    Str amount = a.CXMode != 0 ? a.PriorAmount3 : StrSumInt(a.TotalCents, a.CashBackCents);
    if (StrLen(amount) < 3) amount = StrZeroPad(amount, 3);
    Str& m = a.MessageText;
    m = "@@@@" + kFS + g.HostTxnCode + kFS + amount + kFS + StrMidFrom(m, 2);
    const bool block = (LodgingHS() || AutoRental() || CardNotPresent()) &&
                       StrMid(a.SlotSetup, 5, 1) != "N" && !Debit();
    if (block) {
        SetChar(m, 1, 'p');
        SetChar(m, 3, 'H');
        Str aci = LodgingHS() && (Gathered(c).CmPFlag == "Y" || g.CardTypeSlot == 1) ? "P" : "Y";
        if (Gathered(c).MarketKind == "R") Gathered(c).MarketKind = " ";
        Str& kind = c.WorkText;
        kind = "A";
        const Str& ps = Replied(c).Ps2000Data;
        const BlockLayout* layout = &kPs2000Request;
        if (a.CGCIMode == 1 || a.CXMode != 0) {
            if (a.CGCIMode != 0) {
                kind = aci = "I";
                layout = &kPs2000Reply;
            } else {
                aci = ps.empty() || StrLess(StrLeft(ps, 1), "A") ? Str("A") : StrLeft(ps, 1);
                kind = "R";
                layout = &kPs2000Adjustment;
                c.Cursor = LastField();
            }
        }
        if (!Pack(*layout,
                  {aci, Gathered(c).MarketKind, StrMidFrom(ps, 4), a.PriorAmount2, a.PriorAmount1},
                  a.FieldText))
            return;
        m += kFS + kind + a.FieldText;
        if (!CardNotPresent()) m += kind + "0" + Gathered(c).IndustryDetail;
    }
    if (g.OptionsField12Mode > 0 && CodeListIndex("CMxCMX") >= 0 &&
        (g.FormKind == 1 || g.FormKind == 2) && !LodgingHS() && !AutoRental() &&
        g.CardTypeSlot == 0) {
        if (StrMid(m, 3, 1) != "H") {
            SetChar(m, 3, 'H');
            m += kFS;
        }
        m += "A048T";
    }
    c.Outcome = -1;
    if (!Debit() && !(Has(g.RoleFieldIndexA) && !a.AvsZip.empty())) return;
    m = StrLeft(m, 4) + "@@@@" + StrMidFrom(m, 5);
    SetChar(m, 4, 'A');
    if (!Debit()) {
        SetChar(m, 6, 'H');
        return;
    }
    SetChar(m, 5, '|');
    Str cashBack;
    if (!a.CashBackCents.empty()) {
        SetChar(m, 5, '~');
        cashBack =
            kFS + (StrLen(a.CashBackCents) < 5 ? StrZeroPad(a.CashBackCents, 5) : a.CashBackCents);
    }
    Overwritten(c) = "9";
    m += Behind(3) + kFS + Behind(4) + kFS + "9" + kFS + a.StampYMDhms + kFS + ItemSequence() +
         cashBack;
    c.Cursor = LastField();
}

// ---------------------------------------------------------------------------------------------
// 7, @, 9 and A.

void Processor7(Args& a, Context& c) {
    auto& g = G();
    if (Next(g.RoleFieldIndexC, c)) {
        g.HostTxnCode = Field(g.RoleFieldIndexC);
        ++c.Cursor;
    }
    if (Tips())
        a.FieldText += kFS + g.HostTxnCode + kFS + StrRight(ItemSequence(), 3);
    else if (TxnCode() != "C4" && TxnCode() != "C6")
        a.FieldText = g.HostTxnCode + kFS + a.FieldText;
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
}

void ProcessorAt(Args& a, Context& c) {
    auto& g = G();
    Str length;
    if (!Fit(StrFromIntPlain(StrLen(a.MessageText)), 2, length)) return;
    a.MessageText = length + a.MessageText;
    Str& header = g.SettlementHeaderText;
    Str& entry = Overwritten(c);
    if (g.CardSwiped == 0) {
        entry = "01";
        if (Has(g.ExpiryFieldIndex)) {
            SetChar(header, 1, '7');
            entry = Field(g.ExpiryFieldIndex) + "01";
            SetChar(header, 4, 'C');
        }
    } else {
        entry = "02";
        SetChar(header, 9, '2');
    }
    entry += g.CardReaderFlag == 0 ? "2" : "1";
    const Str first = Debit() ? "0" : "3";
    const Str second = g.BatchSendFlag2 != 0 || g.BatchSendFlag1 == 0 ? "0" : "1";
    entry = a.MessageSequence + StrRight(a.StampYMDhms, 6) + StrMid(a.StampYMDhms, 3, 4) + entry;
    if (!Sequence(kPartsAt,
                  {StrRight(g.HostTxnCode, 2), first, second, a.FieldText, entry,
                   StrMid(a.SlotSetup, 9, 5)},
                  a.FieldText))
        return;
    if (g.CardSwiped != 0) {
        a.FieldText += a.MessageText;
        a.MessageText.clear();
    }
    const Str reply = HostReply();
    if (!reply.empty() && g.FormKind == 5) {
        SetChar(header, 10, 'C');
        a.FieldText += StrMid(reply, 54, 18);
    } else if (Has(g.RoleFieldIndexC)) {
        SetChar(header, 10, '4');
        a.FieldText += StrZeroPad(Field(g.RoleFieldIndexC), 6);
    }
    a.FieldText += StrStore5x12(4, g.CardTypeSlot) + StrMid(a.SlotSetup, 14, 12) + "   ";
    a.MessageText = " " + a.MessageText;
}

void Processor9A(Args& a, Context& c) {
    a.FieldText = AmountDisplay(a.BaseCents);
    c.Cursor = LastField();
}

}  // namespace zov::processor_field
