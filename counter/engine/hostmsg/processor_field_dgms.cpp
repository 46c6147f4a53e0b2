// The processor message builder's branches of D, E and G, M, S, v, 3, V, k and s.
#include "hostmsg/processor_field_parts.h"

namespace zov::processor_field {

// ---------------------------------------------------------------------------------------------
// D, E and G.

void ProcessorD(Args& a, Context& c) {
    if (!Debit()) return;
    Str cashBack = "000000";
    if (!a.CashBackCents.empty()) {
        if (!Fit(a.CashBackCents, 6, cashBack)) return;
        ++c.Cursor;
    }
    // In cents: the display form would lose the decimals of the amount.
    Str amount;
    if (!Fit(StrSumInt(a.TotalCents, G().DebitSurcharge), 7, amount)) return;
    a.FieldText = amount + StrRight(a.StampYMDhms, 6) + cashBack + kFS + Behind(3) + kFS +
                  Behind(4) + kFS + "1";
}

void ProcessorE(Args& a, Context& c) {
    const auto& g = G();
    if (a.HasAvsData != 0 && g.CardSwiped == 0) {
        a.FieldText += kFS + LeftIn(a.AvsStreet, 20) + kFS + LeftIn(a.AvsZip, 9);
        return;
    }
    if ((a.CGCIMode == 0 && g.FormKind == 8) || g.FormKind == 5) {
        const std::int32_t n = Has(g.RoleFieldIndexC) ? g.RoleFieldIndexC : LastField();
        if (Field(n).empty() || n == LastField()) {
            a.FieldText += kFS + StrLeft(Replied(c).ResponseText, 6);
            c.Cursor = n;
        }
    }
}

namespace {

// Tags of the reply subfields that a class-8 "G" message copies, in this order.
constexpr const char* kGReplyTags[] = {"5", "O"};

}  // namespace

void ProcessorG(Args& a, Context& c) {
    const auto& g = G();
    a.FieldText = AmountDisplay(StrSumInt(a.TotalCents, a.CashBackCents));
    if (g.FormKind == 5) {
        a.FieldText = "5" + StrMid(Replied(c).ResponseText, 7, 8);
    } else {
        if (TxnCode() == "G1") a.FieldText = a.FieldText + kFS + "6" + a.FieldText;
        a.FieldText = "0" + a.FieldText;
    }
    a.FieldText = "3" + ItemSequence() + kFS + a.FieldText;
    if (Debit()) {
        a.FieldText = "4A" + Behind(3) + kFS + "2" + Behind(4) + kFS + a.FieldText + kFS + "6" +
                      Field(g.AmountFieldIndex);
        if (Next(g.CashBackFieldIndex, c)) ++c.Cursor;
    }
    if (g.FormKind != 8) return;
    const Str reply = HostReply();
    for (const char* tag : kGReplyTags) {
        const std::int32_t p = StrFind(reply, kFS + tag);
        if (p == 0) continue;
        const std::int32_t end = StrFindFrom(p + 1, reply, kFS);
        a.FieldText += kFS + StrMid(reply, p + 1, (end == 0 ? StrLen(reply) + 1 : end) - p - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// M.

namespace {

struct HostCodeTail {
    const char* hostCode;
    bool dates;  // "01": the arrival and departure dates; else six zeros each
};

constexpr HostCodeTail kMHostCodeTails[] = {{"01", true}, {"03", false}};

}  // namespace

void ProcessorM(Args& a, Context& c) {
    const auto& g = G();
    const std::int32_t cls = g.FormKind, slot = g.CardTypeSlot;
    const Str& host = g.HostTxnCode;
    if (Debit()) {
        a.TotalCents = StrSumInt(StrSumInt(a.TotalCents, g.DebitSurcharge), a.CashBackCents);
        if (Has(g.CashBackFieldIndex)) ++c.Cursor;
        a.FieldText = Behind(3) + kFS + a.TotalCents + kFS + a.CashBackCents;
        return;
    }
    Str& tail = Overwritten(c);
    Str& letter = c.WorkText;
    tail.clear();
    const Str reply = HostReply();
    const Str sequence = "00" + ItemSequence();
    const bool industryData = LodgingHS() || AutoRental() || CardNotPresent();
    if (industryData && host != "60" && cls != 3 && cls != 5) {
        if (a.CGCIMode == -1 || cls == 2) {
            if (LodgingHS() || AutoRental()) {
                letter = Gathered(c).CmPFlag == "Y" ? "P" : "Y";
                a.FieldText += kFS + letter + kFS + Gathered(c).StayDays + Repeat(5, kFS);
            } else if (CardNotPresent() && (a.HasAvsData == 0 || slot > 1)) {
                a.FieldText += kFS + Blanks(9) + kFS + Blanks(20);
                c.Cursor = LastField();
            }
        } else if (a.CXMode == 1 || a.CGCIMode == 1) {
            if (a.CGCIMode == 1) {
                letter = "I";
            } else {
                a.FieldText = a.PriorAmount1;
                letter = "R";
                const std::int32_t p = StrFindText(reply, "IND=");
                if (p > 0) tail = StrMid(reply, p + 4, 1);
            }
            a.FieldText +=
                kFS + letter + kFS + kFS + tail + kFS + StrMid(Replied(c).Ps2000Data, 4, 15) + kFS;
            if (a.CXMode != 0) a.FieldText += a.PriorAmount3;
            Str terminal;
            if (slot == 0) {
                const std::int32_t p = StrFindText(reply, "T#=");
                terminal = p > 0 ? StrMid(reply, p + 3, 6) : Blanks(6);
            }
            a.FieldText += kFS + terminal + kFS;
            c.Cursor = LastField();
        } else if (TxnCode() == "CN" || cls == 8) {
            a.FieldText = a.PriorAmount2 + kFS + Trim(StrLeft(Replied(c).ResponseText, 6)) + kFS +
                          a.PriorAmount1 + kFS + sequence + kFS + StrLeft(a.StampMDYhms, 4) + kFS;
        } else if (host == "30") {
            a.FieldText += kFS + sequence;
        } else {
            for (const HostCodeTail& t : kMHostCodeTails) {
                if (host != t.hostCode) continue;
                const Str from = t.dates ? DateToMMDDYY(FieldByCode("CMA", "")) : "000000";
                const Str to = t.dates ? DateToMMDDYY(FieldByCode("CMD", "")) : "000000";
                a.FieldText += kFS + "01" + kFS + from + kFS + to + kFS + sequence;
            }
        }
    } else if (cls != 2) {
        Str reference;
        const std::int32_t ref = g.RoleFieldIndexC;
        if (Has(ref)) {
            reference = kFS + Trim(Field(ref));
            c.Cursor = ref;
            if (host == "V6") reference += kFS + a.TotalCents;
        } else if (cls == 8) {
            a.FieldText = a.PriorAmount1;
            reference = kFS + Trim(StrLeft(Replied(c).ResponseText, 6));
        } else if (cls == 5) {
            reference = kFS + StrMidFrom(Replied(c).ResponseText, 7);
        }
        const bool tipCodes = host == "11" || host == "61";
        if (tipCodes) a.FieldText = AmountToCents(Field(g.AmountFieldIndex)) + kFS + a.TipCents;
        a.FieldText += reference + kFS + sequence;
        if ((cls == 3 || cls == 8) && !tipCodes) {
            const Str& date = g.ExtensionValue1;
            a.FieldText += kFS + StrLeft(date, 2) + StrMid(date, 4, 2) + kFS;
            tail = kFS + a.TotalCents;
        }
    }

    if (a.CXMode != 0 || a.CGCIMode == 1) return;
    if (a.CGCIMode != -1 && slot != 3 && cls > 2 && !Trim(Replied(c).Ps2000Data).empty()) {
        Str& ps = c.Ps2000Data;
        if (StrLeft(ps, 1) == "N") StrMidAssign(ps, 4, 2, StrMid(ps, 2, 2));
        a.FieldText = StrRTrim(a.FieldText + StrLeft(ps, 1) + StrMid(ps, 4, 15) + StrRight(ps, 4));
    }
    if ((host == "V6" || TxnCode() == "CN" || cls == 8) && host != "60" && a.CGCIMode == 0 &&
        !Tips()) {
        const bool cn = TxnCode() == "CN";
        Str indicator;
        if (!cn && slot == 0) {
            const std::int32_t p = StrFindText(reply, "MSI=");
            if (p > 0) indicator = StrMid(reply, p + 4, 1);
        }
        if (CardNotPresent())
            tail = Repeat(3, kFS) + StrMid(Replied(c).ResponseText, 7, 1);
        else
            tail = Gathered(c).ArrivalDate + kFS + (cn ? "1" : "0") + kFS +
                   StrZeroPad(FieldByCode("Cme", ""), 6) + kFS;
        if (slot == 1 && !CardNotPresent()) {
            Context& d = Gathered(c);
            d.CustomerCode = d.DepartureDate + d.CustomerCode;
        }
        a.FieldText += kFS + indicator + kFS + a.PriorAmount3 + kFS + Customer(c) + kFS + tail;
        c.Cursor = LastField();
        return;
    }
    a.FieldText += tail;
    if (host == "60") c.Cursor = LastField();
}

// ---------------------------------------------------------------------------------------------
// S, v, 3, V, k and s.

namespace {

// The same settings give the same block every message, so the last one is kept with what it was
// packed from.
const Str& MerchantDescriptor() {
    static struct {
        bool taken = false, fits = false;
        Str name, city, state, block;
    } last;
    const auto& f = G().FormatSettings;
    if (!last.taken || f[1] != last.name || f[5] != last.city || f[6] != last.state) {
        last.name = f[1];
        last.city = f[5];
        last.state = f[6];
        const std::array<Str, 3> values{StrUpper(f[1]), f[5], f[6]};
        last.fits = PackLayout(kMerchantDescriptor, values, last.block);
        last.taken = true;
    }
    if (!last.fits) G().FieldOverflowMark = -1;
    return last.block;
}

}  // namespace

void ProcessorSGroup(Args& a, Context& c) {
    const auto& g = G();
    const Str& p = c.Processor;
    // The processor code is one letter: compared as a character.
    const auto is = [&p](char letter) { return p.size() == 1 && p[0] == letter; };
    const bool kindG = g.FormKindG != 0, debit = g.FormKindD != 0;
    if (kindG && !is('v')) {
        if (is('S'))
            a.FieldText = Field(g.AmountFieldIndex) + kFS + "1" + kFS + StrRight(ItemSequence(), 4);
        return;
    }
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
    const std::string_view slotCode = StrMidView(a.SlotSetup, 36, 6);
    Str prefix;
    if (debit) {
        prefix = Behind(3) + kFS;
        if (g.AuxDeviceMode == 4) {  // device letter "D"
            prefix += StrRightView(Behind(4), 16);
            prefix += slotCode;
            prefix += StrLeftView(Behind(4), 10);
        } else {
            prefix += Behind(4) + "20010101" + "00000000";
        }
        a.FieldPrefix.clear();
        if (Has(g.CashBackFieldIndex)) a.FieldText = kFS + StrSumInt(a.TotalCents, a.CashBackCents);
    } else if (Has(g.RoleFieldIndexB) || Has(g.RoleFieldIndexA)) {
        if (a.HasAvsData != 0) prefix = a.AvsStreet + " " + a.AvsZip;
        c.Cursor += 2;
    }
    const Str& header = g.SettlementHeaderText;
    const char format = header.empty() ? '\0' : header[0];
    if (format == 'J') {
        Str middle =
            LodgingHS() ? "EH" : (g.IndustryModeFlag != 0 || CardNotPresent() ? "CR" : "ER");
        middle += kFS;
        if (StrLen(a.SlotSetup) > 40 && slotCode != "000000") middle += slotCode;
        a.FieldText = prefix + a.FieldText + kFS + middle + kFS + "000" + kFS;
    } else if (format != '5' && format != 'F') {
        if (a.CXMode != 0) a.FieldText = kFS + a.PriorAmount1;
        std::string_view middle = slotCode;
        if (StrLen(a.SlotSetup) < 40 || middle == "000000") middle = {};
        std::string_view amountTail;
        Str cents;
        if (a.CXMode == -1) {
            amountTail = "000";
        } else if (a.CXMode == 1) {
            cents = AmountToCents(Field(g.AmountFieldIndex));
            amountTail = cents;
        } else if (debit && Has(g.CashBackFieldIndex)) {
            amountTail = a.CashBackCents;
            ++c.Cursor;
        } else if (a.CGCIMode == 0 && !kindG && !is('s')) {
            amountTail = "000";
        }
        Str stayPrefix;
        std::string_view descriptor;
        Str replyTail;
        std::string_view tail = kFS;
        if (!is('s')) {
            c.Cursor = g.FormFieldTotal;
            if (g.IndustryModeFlag != 1 && !kindG) descriptor = MerchantDescriptor();
            const bool stay =
                g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0 || g.IndustryCruise != 0;
            if (a.CXMode != 0 || g.IndustryMailOrder != 0 || stay) {
                if (stay)
                    stayPrefix =
                        Gathered(c).ProgramLetter + Gathered(c).MarketKind + Gathered(c).StayDays;
                const Str reply = HostReply();
                if ((a.CXMode != 0 && StrLen(reply) > 66) || a.CGCIMode == 1) {
                    const std::int32_t fs = StrFind(reply, kFS);
                    replyTail = StrMid(StrLeft(reply, fs - 1) + Str(16, '0'), 68, 15) + kFS;
                    if (a.CXMode != 0) {
                        replyTail += StrMid(reply, 20, 18);
                        if (fs > 65) replyTail += StrMid(reply, 55, 12);
                    }
                    tail = replyTail;
                }
                c.Cursor = LastField();
            }
        }
        // Joined once into a buffer kept between calls, so the long field costs no allocation; it
        // changes places with the field text.
        static Str out;
        out.clear();
        const char sep = kFsChar;
        StrAppendAll(out, prefix, kindG ? std::string_view() : std::string_view(kFS), middle,
                     a.FieldText, sep, amountTail, sep, stayPrefix, sep, descriptor, sep, tail,
                     sep);
        a.FieldText.swap(out);
    } else {
        a.FieldText += kFS;
    }
    if (!is('k')) return;
    const std::int32_t cls = g.FormKind;
    const char* digit = cls == 3 ? "3" : cls == 4 ? "2" : cls == 5 ? "5" : "1";
    a.FieldText += "0" + (g.CardTypeSlot == 0 ? Str("VC") : g.CardTypeCode) + digit;
    const Str reference = Has(g.RoleFieldIndexC) ? "1 " + StrLTrim(Field(g.RoleFieldIndexC)) : "";
    a.FieldText += LeftIn(reference, 8) + kFS;
}

}  // namespace zov::processor_field
