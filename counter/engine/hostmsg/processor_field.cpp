#include "hostmsg/processor_field.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "entry/field_context.h"
#include "entry/industry_addendum.h"
#include "hostmsg/field_layouts.h"
#include "hostmsg/processor_p.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/special_fields.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/status.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {

CheckFieldRoutine ProcessorFieldCheckComposer = HostSpecialFields;

namespace {

using Args = ProcessorFieldArgs;
using Context = ProcessorFieldContext;

const Str& kFS = kFieldSeparatorText;
constexpr char kFsChar = kFieldSeparator;  // appended as a character: cheaper than the text

Str Repeat(std::int32_t n, const Str& text) {
    Str out;
    for (std::int32_t i = 0; i < n; ++i) out += text;
    return out;
}

Str Blanks(std::int32_t n) { return Str(static_cast<std::size_t>(n), ' '); }

// Left-justified in width, blank-padded and cut.
Str LeftIn(const Str& text, std::int32_t width) {
    if (width < 1) return Str();
    Str t(text, 0, std::min(text.size(), static_cast<std::size_t>(width)));
    t.resize(static_cast<std::size_t>(width), ' ');
    return t;
}

Str Trim(const Str& text) { return StrLTrim(StrRTrim(text)); }

// A code is in a letter set when it is one of the set's letters.
bool In(const char* set, const Str& code) {
    if (code.size() == 1) return code[0] != '\0' && std::strchr(set, code[0]) != nullptr;
    return !code.empty() && StrFindInText(set, code) > 0;
}

// FieldValueArray[index]; "" outside the array (a role field of -1, a field past the record).
const Str& Field(std::int32_t index) {
    static const Str kNone;
    const auto& f = G().FieldValueArray;
    return index >= 0 && static_cast<std::size_t>(index) < f.size()
               ? f[static_cast<std::size_t>(index)]
               : kNone;
}

// The layout's end as a cursor, and the record fields stored behind it.
std::int32_t LastField() { return G().FormFieldTotal; }
const Str& Behind(std::int32_t k) { return Field(LastField() + k); }

bool Has(std::int32_t fieldIndex) { return fieldIndex >= 0; }
// The field right after the cursor.
bool Next(std::int32_t fieldIndex, const Context& c) {
    return Has(fieldIndex) && fieldIndex == c.Cursor + 1;
}

Str HostReply() {
    const auto& g = G();
    return StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
}
const Str& ItemSequence() { return G().ExtensionValue6; }
const Str& HeaderText() { return G().SettlementHeaderText; }
const Str& TxnCode() { return G().WorkString; }

// Industry letters of the set file.
bool Tips() { return G().IndustryFoodOrBar != 0; }
bool LodgingHS() { return G().IndustryLodgingKind != 0; }
bool AutoRental() { return G().IndustryAutoRental != 0; }
bool LodgingI() { return G().IndustryCruise != 0; }
bool CardNotPresent() { return G().IndustryMailOrder != 0; }

bool Debit() { return G().FormKindD != 0; }
bool Credit() { return G().FormKindC != 0; }
bool KindG() { return G().FormKindG != 0; }

// Zero-padded signed to width; a value with more digits sets the overflow mark instead.
bool Fit(const Str& number, std::int32_t width, Str& text) {
    if (FitZeroSigned(number, width, text)) return true;
    G().FieldOverflowMark = -1;
    return false;
}
// The same written into the width characters at out.
bool Fit(std::string_view number, std::int32_t width, char* out) {
    if (FitZeroSigned(number, width, out)) return true;
    G().FieldOverflowMark = -1;
    return false;
}

bool Pack(const BlockLayout& layout, std::initializer_list<Str> values, Str& block) {
    if (PackLayout(layout, std::span<const Str>(values.begin(), values.size()), block)) return true;
    G().FieldOverflowMark = -1;
    return false;
}

bool Sequence(std::span<const LayoutPiece> pieces, std::initializer_list<Str> values, Str& text) {
    if (PackSequence(pieces, std::span<const Str>(values.begin(), values.size()), text))
        return true;
    G().FieldOverflowMark = -1;
    return false;
}

void SetChar(Str& text, std::int32_t position, char c) {
    StrSetCharAt(text, position, static_cast<unsigned char>(c));
}

// The head's reply and industry values, worked out where a branch first reads them when the
// builder's head left them (see MayDefer).
Context& Replied(Context& c) {
    if (c.ReplyPending) {
        c.ReplyPending = false;
        std::int32_t mode = -1;
        InterpretHostResponse(c.ResponseText, mode, c.Ps2000Data);
    }
    return c;
}

Context& Gathered(Context& c) {
    if (c.IndustryPending) {
        c.IndustryPending = false;
        Str rate, cmeValue, cmwValue, name;
        BuildIndustryAddendum(c.StayDays, c.ArrivalDate, c.DepartureDate, c.ProgramLetter,
                              c.MarketKind, c.CustomerCode, rate, cmeValue, cmwValue,
                              c.TaxAmountText, c.IndustryDetail, c.CmPFlag, name);
    }
    return c;
}

// The reference and the tax amount alone, for the branches that read only them.
Str Customer(Context& c) { return c.IndustryPending ? IndustryReference() : c.CustomerCode; }
Str Tax(Context& c) { return c.IndustryPending ? IndustryTaxAmount() : c.TaxAmountText; }

Context& SlotX(Context& c) {
    if (c.SlotPending) {
        c.SlotPending = false;
        c.SlotOptionX = StrLeft(StrStore3x2A(G().CardTypeSlot, 0, 0), 1) == "X" ? -1 : 0;
    }
    return c;
}

// PaddedAmount as a work text that the branch writes over before reading it: never padded.
Str& Overwritten(Context& c) {
    c.PaddingPending = false;
    return c.PaddedAmount;
}

Context& Padded(Context& c) {
    if (c.PaddingPending) {
        c.PaddingPending = false;
        c.PaddedAmount = StrZeroPadSigned(c.PaddedAmount, 8);
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// The fall-through and the short branches.

void FallThrough(Args& a, Context& c) {
    const auto& g = G();
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
    if (Next(g.CashBackFieldIndex, c)) {
        (a.FieldText += kFS) += a.CashBackCents;
        ++c.Cursor;
    }
}

void Unchanged(Args&, Context&) {}

void ProcessorW(Args& a, Context& c) {
    const auto& g = G();
    if (g.FormKind == 3 || g.FormKind == 5)
        a.FieldText += kFS + (Has(g.RoleFieldIndexC) ? Field(g.RoleFieldIndexC)
                                                     : StrMidFrom(Replied(c).ResponseText, 7));
    Str tail;
    if (TxnCode() != "C5") tail = kFS + a.AvsZip;
    if (!Tax(c).empty()) {
        Str tax;
        if (!Fit(AmountToCents(Tax(c)), 6, tax)) return;
        tail += kFS + "T" + tax;
    }
    a.FieldText += tail;
    c.Cursor = LastField();
}

void ProcessorX(Args& a, Context&) {
    if (G().HostTxnCode == "55") a.FieldText += kFS + ItemSequence();
}

void ProcessorZ(Args&, Context& c) {
    const auto& g = G();
    const std::int32_t next = c.Cursor + 1;
    if (Credit() && next >= 0 && static_cast<std::size_t>(next) < g.FieldTypes.size() &&
        g.FieldTypes[static_cast<std::size_t>(next)] == 9)
        ++c.Cursor;
}

// "h", "f", "K" and "n".
void ProcessorSevenDigits(Args& a, Context& c) {
    const auto& g = G();
    Str amount;
    if (!Fit(a.TotalCents, 7, amount)) return;
    a.FieldText = kFS + amount;
    if (!Credit()) return;
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
    if (a.HasAvsData == 0) return;
    if (c.Processor == "K") {
        a.FieldText = LeftIn(a.AvsZip, 9) + a.AvsStreet + a.FieldText;
        if (Has(g.RoleFieldIndexC)) ++c.Cursor;
    } else if (g.CardSwiped == 0) {
        Str address;
        Pack(kStreetZipBlock, {a.AvsStreet, a.AvsZip}, address);
        a.FieldText = address + a.FieldText;
    }
}

void ProcessorLowerC(Args& a, Context& c) {
    Str account = StrZeroPad(Field(1), 16);
    if (account == Str(16, '0')) account = Blanks(16);
    if (StrLen(a.FieldText) > 6) {
        G().FieldOverflowMark = -1;
        return;
    }
    a.MessageText = StrLeft(HeaderText(), 5) + StrZeroPad(Field(0), 9) + account +
                    StrLeft(StrZeroPad(a.FieldText, 6), 4) + "\r";
    c.Outcome = -1;
    c.Cursor = LastField();
}

// "*" and "o".
void ProcessorStarO(Args& a, Context& c) {
    const auto& g = G();
    a.FieldText = "B" + a.FieldText;
    if (Debit() && Has(g.CashBackFieldIndex)) {
        if (!a.CashBackCents.empty()) a.FieldText += kFS + "C" + a.CashBackCents;
        ++c.Cursor;
    }
    if (g.FormKind == 5)
        a.FieldText += kFS + "C0";
    else if (g.EditCodeNumber != 0)
        a.FieldText = "B" + AmountToCents(Behind(2)) + kFS + "C" + StrMidFrom(a.FieldText, 2);
    if (Has(g.TipFieldIndex)) {
        if (Next(g.TipFieldIndex, c)) ++c.Cursor;
        if (g.CardTypeSlot == 3) {
            Str tip;
            if (!Fit(a.TipCents, 7, tip)) return;
            a.FieldText += kFS + "0" + LeftIn(Field(0), 10) + "1" + tip;
        }
    }
}

void ProcessorLowerP(Args& a, Context&) {
    if (G().CardTypeSlot > 6) {
        a.FieldPrefix.clear();
        a.FieldText += kFS;
    }
}

void ProcessorLowerW(Args& a, Context&) {
    a.FieldText += kFS + StrLeft(a.StampMDYhms, 6) + kFS + StrMid(a.StampMDYhms, 7, 4);
}

void ProcessorLowerX(Args& a, Context&) {
    a.FieldText += kFS + a.CashBackCents + kFS;
    if (G().CardSwiped == 0 && Credit()) a.FieldPrefix.clear();
    if (Debit()) a.FieldText = Behind(3) + kFS + a.FieldText + Behind(4);
    if (a.HasAvsData != 0) a.FieldText += kFS + LeftIn(a.AvsZip, 9) + StrLeft(a.AvsStreet, 20);
}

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

// Tags of the reply subfields that a class-8 "G" message copies, in this order.
constexpr const char* kGReplyTags[] = {"5", "O"};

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

struct HostCodeTail {
    const char* hostCode;
    bool dates;  // "01": the arrival and departure dates; else six zeros each
};
constexpr HostCodeTail kMHostCodeTails[] = {{"01", true}, {"03", false}};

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

// ---------------------------------------------------------------------------------------------
// g and r.

struct PsTag {
    const char* tag;
    std::int32_t start, count;  // characters of the PS/2000 data sent when not all blank
};
constexpr PsTag kGPsTags[] = {{"b", 4, 15}, {"c", 19, 4}, {"d", 23, 1}, {"e", 2, 2}};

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

enum class UTail : std::uint8_t { Detail, Tips, Account };
struct UTailRule {
    bool (*applies)();
    const char* code;
    UTail text;
};
bool Always() { return true; }
bool LodgingAny() { return LodgingHS() || LodgingI(); }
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

// ---------------------------------------------------------------------------------------------
// C.

Str TelephoneText() {
    Str setting = FormatSetting(4);
    const Str d = StrDigitsOnly(setting);
    return "(" + StrMid(d, 1, 3) + ")" + StrMid(d, 4, 3) + "-" + StrMid(d, 7, 4);
}

// The field separator and the tag in front of each of C's parts.
constexpr char kSequenceTagText[] = {kFsChar, 'C', 'S', '\0'},
               kMarketingTagText[] = {kFsChar, 'D', 'M', '\0'},
               kTipTagText[] = {kFsChar, '1', '2', '\0'};
constexpr std::string_view kSequenceTagC = kSequenceTagText, kMarketingTagC = kMarketingTagText,
                           kTipTagC = kTipTagText;

void ProcessorC(Args& a, Context& c) {
    auto& g = G();
    // The total C sends, written back only where C can no longer fail.
    const Str& total = a.CXMode != 0 ? a.PriorAmount3 : a.TotalCents;
    char amount[7];
    if (!Fit(std::string_view(total), 7, amount)) return;
    const char entry = g.Track1Present != 0 ? '4' : g.CardSwiped != 0 ? '3' : '1';
    const std::int32_t cls = g.FormKind;
    const bool own = a.CGCIMode != 1 && a.CXMode == 0;
    const bool referenced = own && (Has(g.RoleFieldIndexC) || cls == 8);
    // The front part (amount, prefix, entry) as far as the block shows it.
    char front[16];
    std::fill(std::begin(front), std::end(front), ' ');
    std::copy_n(amount, sizeof amount, front);
    std::size_t n = sizeof amount;
    n += a.FieldPrefix.copy(front + n, sizeof front - n);
    if (n < sizeof front) front[n] = entry;
    Str& t = a.FieldText;
    static const Str kNone;
    {
        // The 26-character block: the front part, the reference at 11 to 16 where it is
        // written, the "CMJ" value at 17 to 26, each blank-padded and cut to its width.
        char block[26];
        std::fill(std::begin(block), std::end(block), ' ');
        if (referenced) {
            const Str& reference =
                Has(g.RoleFieldIndexC) ? Field(g.RoleFieldIndexC) : Replied(c).ResponseText;
            reference.copy(block + 10, 6);
        }
        static const Str kCode = "CMJ";
        if (const std::int32_t at = CodeListIndex(kCode); at >= 0)
            FieldAtIndex(at, kNone).copy(block + 16, 10);
        // Copies of a fixed length each (written in place rather than through a call).
        if (referenced)
            std::memcpy(block, front, 10);
        else
            std::memcpy(block, front, 16);
        if (g.BatchSendFlag1 != 0) block[9] = 'Y';
        // The prefix, the track and the sequence part behind the block.
        t.clear();
        StrAppendAll(t, std::string_view(block, sizeof block), a.FieldPrefix,
                     g.Track1Present != 0 ? std::string_view(a.Track1Data) : std::string_view(),
                     kSequenceTagC, ItemSequence());
    }
    if ((a.HasAvsData != 0 || CardNotPresent()) && a.CGCIMode != 1 && a.CXMode != 1 && cls != 2) {
        Str marketing;
        Pack(kMarketingBlockC, {Customer(c), DateToKey(g.ExtensionValue1), TelephoneText()},
             marketing);
        t.append(kMarketingTagC).append(marketing);
    }
    if (Tips()) {
        Str tip;
        if (!Pack(kTipBlockC,
                  {a.TipCents, StrDiffInt(total, a.TipCents), StrRight(Customer(c), 4)},
                  tip))
            return;
        t.append(kTipTagC).append(tip);
        c.Cursor = LastField();
    }
    if ((cls == 3 || cls == 8) && a.CGCIMode != 1) {
        const Str reply = HostReply();
        const std::int32_t p = StrFind(reply, kFS + "P4");
        if (p > 0) {
            Str x = LeftIn(StrMidFrom(reply, p), 36);
            if (a.CXMode == 1) x = StrLeft(x, 3) + Blanks(5) + StrMid(x, 6, 15) + Blanks(23);
            t += x;
            Str prior;
            if (a.CXMode != 1) {
                if (!Fit(a.PriorAmount2, 7, prior)) return;
                t += prior;
            }
            if (!Fit(a.PriorAmount1, 7, prior)) return;
            t += prior;
        }
    }
    if (a.CXMode != 0) a.TotalCents = a.PriorAmount3;
    if (a.FieldPrefix.size() == 1)
        a.FieldPrefix[0] = '4';
    else
        a.FieldPrefix = "4";
}

// ---------------------------------------------------------------------------------------------
// I, O and R.

void ProcessorI(Args& a, Context& c) {
    const auto& g = G();
    Str setting = FormatSetting(21);
    std::erase(setting, '.');
    Overwritten(c) = StrZeroPad(setting, 6);
    a.FieldText = "a" + a.FieldText + kFS + "o" + StrMid(a.SlotSetup, 37, 3) +
                  Padded(c).PaddedAmount + kFS + "s" + ItemSequence() + kFS + "bG";
    if (g.PurchaseCardMode != 0) a.FieldText += "P";
    if (g.FormKind == 7 || g.FormKind == 8)
        a.FieldText += kFS + "u" + StrLeft(Replied(c).ResponseText, 6);
}

void ProcessorO(Args& a, Context& c) {
    const auto& g = G();
    const bool check = g.EditCodeNumber != 0;
    Str& t = a.FieldText;
    if (check)
        t = AmountToCents(Behind(2)) + t;
    else
        t += kFS + "000";
    t += kFS + g.HostTxnCode + kFS + a.StampYMDhms + kFS;
    if (check) {
        t += StrMid(Behind(1), 6, 6);
    } else {
        const std::int32_t cls = g.FormKind;
        t += cls == 2 ? "1" : (cls >= 3 && cls <= 5) ? "3" : "2";
        t += kFS + Field(g.RoleFieldIndexC) + kFS;
    }
    t += Repeat(3, kFS);
    if (g.CardTypeSlot > 6) {
        const std::int32_t pr6 = CodeListIndex("PR6");
        Str value = pr6 >= 0 ? StrLTrim(Field(pr6)) : Str();
        if (!value.empty()) {
            if (!In("MPI", StrLeft(value, 1))) value = "P" + value;
            t += value;
            for (std::int32_t i = pr6 + 1; i < LastField(); ++i) t += Field(i);
        }
    }
    t += kFS + "C  " + kFS + StrZeroPad(StrDiffInt(ItemSequence(), "1"), 6) + kFS;
    c.Cursor = LastField();
}

void ProcessorR(Args& a, Context& c) {
    const auto& g = G();
    const Str approval =
        g.FormKind == 8 ? StrLeft(Replied(c).ResponseText, 6) : FieldByCode("APV", "0");
    if (!Sequence(
            kRecordR,
            {FieldByCode("PRP", "0"), approval, Field(0), StrLeft(a.StampMDYhms, 6), a.TotalCents},
            a.FieldText))
        return;
    c.Cursor = LastField();
}

// ---------------------------------------------------------------------------------------------
// T and the hand-overs.

void ProcessorT(Args& a, Context& c) {
    auto& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const Str option = StrStore3x2A(slot, 0, 0);
    const bool whole = StrLeft(option, 2) == "XN" || StrLeft(option, 1) == "N";
    Str& t = a.FieldText;
    const Str digits = StrLeft(a.TotalCents, 1) == "-" ? StrMidFrom(a.TotalCents, 2) : a.TotalCents;
    if (StrLen(digits) > (whole ? 6 : 8)) {
        g.FieldOverflowMark = -1;
        return;
    }
    if (whole) {
        const Str expiry = Field(g.ExpiryFieldIndex);
        Sequence(kRecordT,
                 {Field(g.AccountFieldIndex), StrRight(Padded(c).PaddedAmount, 6),
                  StrRight(ItemSequence(), 4), StrStore5x12(5, slot), StrMid(expiry, 3, 2),
                  StrLeft(expiry, 2), TxnCode()},
                 t);
        c.Cursor = LastField() - 1;
        a.FieldPrefix.clear();
        a.MessageText.clear();
        g.SettlementHeaderText.clear();
    } else {
        t = Padded(c).PaddedAmount;
    }
    if ((a.HasAvsData == 0 && (slot == 0 || slot == 1)) || whole) {
        t += a.FieldPrefix + StrMid(a.SlotSetup, 21, 18);
        if (StrMid(a.SlotSetup, 38, 1) != "9")
            SetChar(t, StrLen(t) - 3, g.CardSwiped != 0 ? '2' : '1');
    }
    if (a.HasAvsData == 0 && !whole) {
        const std::int32_t pr8 = CodeListIndex("PR8");
        c.Cursor = pr8 > c.Cursor && g.CardTypeCode != "BE" ? pr8 - 1 : LastField();
    }
    if (g.CardSwiped != 0 && whole)
        t += g.Track1Present != 0 ? "T1" + a.Track1Data : "T2" + a.Track2Data;
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
}

void ProcessorP(Args& a, Context& c) {
    std::int32_t zero1 = 0, zero2 = 0;
    ProcessorPMessages(1, c.Cursor, c.Outcome, zero1, zero2, a.FieldText, a.SlotSetup,
                       a.MessageText, a.TotalCents);
}

void CheckFields(Args& a, Context& c) {
    std::int32_t mode = 1, own = 0, avs = a.HasAvsData, zero = 0;
    ProcessorFieldCheckComposer(mode, c.Cursor, own, avs, zero, a.FieldText, a.SlotSetup,
                                a.MessageText, a.TotalCents);
}

// ---------------------------------------------------------------------------------------------
// Y and y.

void ProcessorY(Args& a, Context& c) {
    auto& g = G();
    Str amount = a.TotalCents;
    if (a.CXMode != 0) {
        amount = a.PriorAmount3;
        c.Cursor = LastField();
    }
    if (!Fit(amount, 7, a.FieldText)) return;
    const bool swiped = g.CardSwiped != 0;
    const Str entryA = !swiped && (a.HasAvsData != 0 || CardNotPresent()) ? "1" : "0";
    const Str entryB = swiped ? "2" : "1";
    const Str letterNQ = entryA == "1" ? "N" : "Q";
    const Str entryC = !swiped ? "3" : !a.Track1Data.empty() ? "1" : "2";
    // Sent only with address data; its pieces are blank-padded, so packing it cannot fail.
    Str address;
    if (a.HasAvsData != 0) Pack(kAddressBlockY, {a.AvsZip, a.AvsStreet}, address);
    Str& t = a.FieldText;
    if ((a.CGCIMode == 1 && !StrLTrim(Replied(c).Ps2000Data).empty()) || a.CXMode != 0) {
        t += LeftIn(Replied(c).Ps2000Data, 23);
        if (a.CGCIMode == 1) {
            t += Gathered(c).StayDays;
        } else {
            Str prior;
            if (!Fit(a.PriorAmount1, 7, prior)) return;
            t += StrLeft(Replied(c).ResponseText, 6) + prior;
        }
    } else {
        (((t += "000000") += entryB) += entryA) += "40";
        if (a.HasAvsData != 0) t += kFS + "036" + address;
        if (LodgingHS() || AutoRental()) {
            t += kFS;
            if (a.HasAvsData == 0) t += kFS;
            t += Gathered(c).StayDays;
        }
    }
    if (SlotX(c).SlotOptionX == 0) return;
    Str message = swiped ? a.MessageText : Str();
    const Str expiry = Field(g.ExpiryFieldIndex);
    Str whole;
    if (!Sequence(
            kMessageY,
            {Field(g.AccountFieldIndex), StrRight(expiry, 2), StrLeft(expiry, 2), StrLeft(t, 7),
             ItemSequence(), letterNQ, entryA, StrFromIntPlain(StrLen(message)),
             StrFromIntPlain(StrLen(address)), entryC, message, address},
            whole))
        return;
    if (a.CGCIMode == 1 || a.CXMode == 1) {
        Str group = a.CGCIMode == 1 ? Gathered(c).StayDays : Str("00");
        const Str& ps = Replied(c).Ps2000Data;
        if (StrLen(ps) >= 23) {
            group += StrLeft(ps, 23) + c.ResponseText;
            if (a.CXMode == 1) {
                Str prior;
                if (!Fit(a.PriorAmount1, 7, prior)) return;
                group += prior;
            }
        }
        whole += "@" + group;
    }
    Str second;
    const bool slot0 = g.CardTypeSlot == 0;
    if (((slot0 && g.OptionsField12Mode > 0) || a.CGCIMode == 1 || a.CXMode == 1) && slot0 &&
        (g.FormKind == 1 || g.FormKind == 2) && !LodgingHS() && !AutoRental())
        second = "0011";
    if (FormatSetting(11) == "W") {
        if (!second.empty()) second += "@";
        second += "002";
    }
    if (!second.empty()) whole += "#" + second + "#";
    a.MessageText = whole;
    c.Outcome = -1;
}

const Str kRS(1, '\x1e');

void ProcessorLowerY(Args& a, Context& c) {
    auto& g = G();
    const Str& kept = g.KeptReplyText;
    Str block;
    if (Debit()) {
        Str extra;
        if (TxnCode() == "D3") {
            extra = a.MessageSequence;
        } else if (Has(g.CashBackFieldIndex)) {
            extra = a.CashBackCents;
            a.TotalCents = StrSumInt(a.TotalCents, extra);
            a.FieldText = AmountDisplay(a.TotalCents);
        }
        Str check = "9";
        const std::int32_t fs = StrFind(kept, kFS);
        if (StrLeft(kept, 2) == "AA" && fs > 0) check = StrMid(kept, fs + 1, 1);
        Str padded;
        if (!Fit(extra, 11, padded)) return;
        block = "0" + padded + check;
        a.FieldText = Behind(3) + kFS + Behind(4) + kFS + a.FieldText;
        c.Cursor = LastField();
    } else if (LodgingAny() && !Tips()) {
        block = Str(12, '0');
    } else if (!Pack(Has(g.TipFieldIndex) ? kAmountBlockYTip : kAmountBlockY,
                     {StrRight(ItemSequence(), 4), a.TipCents}, block)) {
        return;
    }
    Str code = "000";
    if (StrLen(kept) > 27 && StrFind(kept, kFS + kFS + "GB") == 0 && StrMid(kept, 26, 1) != kFS)
        code = StrMid(kept, 24, 3);
    Str& t = a.FieldText;
    t += kFS + code + kFS + block + kFS + ItemSequence();
    if (Has(g.RoleFieldIndexC)) {
        t += kFS + Field(g.RoleFieldIndexC);
    } else if (g.FormKind == 5) {
        t += kFS + Field(LastField());
    } else {
        std::int32_t address = 0;
        if (a.HasAvsData != 0)
            address = (StrSignOfAmount(a.TotalCents) != 0 ? 1 : 2) + (a.AvsStreet.empty() ? 2 : 0);
        t += kRS + StrFromIntPlain(address);
        if (a.HasAvsData != 0) t += a.AvsStreet + kFS + a.AvsZip;
    }
    t += kRS;
    if (g.CardSwiped == 0 && CardNotPresent()) t += "004" + LeftIn(Customer(c), 17);
    c.Cursor = LastField();
}

// ---------------------------------------------------------------------------------------------
// The dispatch table: the first row whose codes name the processor runs. kindGCodes name the
// codes that take the row only for a kind-G transaction; a row without codes takes every code.

using Branch = void (*)(Args&, Context&);
struct DispatchRow {
    const char* codes;
    const char* kindGCodes;
    Branch branch;
};

constexpr DispatchRow kDispatch[32] = {
    {"4", "", Processor4},           {"7", "", Processor7},
    {"@", "", ProcessorAt},          {"9A", "", Processor9A},
    {"C", "", ProcessorC},           {"D", "", ProcessorD},
    {"E", "", ProcessorE},           {"G", "", ProcessorG},
    {"I", "", ProcessorI},           {"M", "", ProcessorM},
    {"O", "", ProcessorO},           {"P", "", ProcessorP},
    {"Q", "lqb", CheckFields},       {"q", "", Unchanged},
    {"R", "", ProcessorR},           {"T", "", ProcessorT},
    {"Sv3Vks", "", ProcessorSGroup}, {"W", "", ProcessorW},
    {"X", "", ProcessorX},           {"Y", "", ProcessorY},
    {"Z", "", ProcessorZ},           {"hfKn", "", ProcessorSevenDigits},
    {"g", "", ProcessorLowerG},      {"c", "", ProcessorLowerC},
    {"*o", "", ProcessorStarO},      {"p", "", ProcessorLowerP},
    {"r", "", ProcessorLowerR},      {"u", "", ProcessorLowerU},
    {"w", "", ProcessorLowerW},      {"x", "", ProcessorLowerX},
    {"y", "", ProcessorLowerY},      {nullptr, nullptr, FallThrough},
};

std::size_t ScanRows(const Str& processor, bool kindG) {
    for (std::size_t i = 0; i < std::size(kDispatch); ++i) {
        const DispatchRow& row = kDispatch[i];
        if (row.codes == nullptr || In(row.codes, processor) ||
            (kindG && In(row.kindGCodes, processor)))
            return i;
    }
    return std::size(kDispatch) - 1;
}

constexpr bool Names(const char* codes, char code) {
    if (code == '\0') return false;
    for (; *codes != '\0'; ++codes)
        if (*codes == code) return true;
    return false;
}

// The processor code is one character (or none), so the table's answer for every character is
// taken when the program is built rather than the rows searched for every field.
constexpr auto kRowOf = [] {
    std::array<std::array<std::uint8_t, 256>, 2> r{};
    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t ch = 0; ch < 256; ++ch) {
            const char code = static_cast<char>(ch);
            std::size_t i = 0;
            for (; i + 1 < std::size(kDispatch); ++i) {
                const DispatchRow& row = kDispatch[i];
                if (row.codes == nullptr || Names(row.codes, code) ||
                    (k != 0 && Names(row.kindGCodes, code)))
                    break;
            }
            r[k][ch] = static_cast<std::uint8_t>(i);
        }
    }
    return r;
}();

std::size_t RowIndex(const Str& processor, bool kindG) {
    if (processor.size() != 1) return ScanRows(processor, kindG);
    return kRowOf[kindG ? 1 : 0][static_cast<unsigned char>(processor[0])];
}

}  // namespace

std::int32_t ProcessorFieldRow(const Str& processor, bool kindG) {
    return static_cast<std::int32_t>(RowIndex(processor, kindG)) + 1;
}

namespace {

// The reply and industry values cost more than most branches, and many branches read them on few
// paths or none. The builder leaves them to their first reader only where working them out later
// gives the same values and leaves the engine as working them out first would: the reply's status
// line would change nothing, the reply is not handed to a processor's own message routine, the
// branch calls no routine that changes engine values they read (the others change only the
// builder's arguments, the overflow mark and the host transaction code, none of which they read),
// and no card track waits to be split for the cardholder name. The date and time stamp of an
// undated transaction is still set in the head.
bool MayDefer(const DispatchRow& row) {
    const auto& g = G();
    if (row.branch == ProcessorP || row.branch == CheckFields) return false;
    const char code = static_cast<char>(g.CurrentProcessorCode);
    if (code == 'P' || code == 'Q') return false;
    const std::int32_t e = g.ExpiryFieldIndex;
    if (e >= 0 && static_cast<std::size_t>(e) < g.FieldValueArray.size() &&
        g.FieldValueArray[static_cast<std::size_t>(e)].size() > 4)
        return false;
    return StatusLineSilent();
}

// A set of one-character processor codes, looked up without a search.
struct LetterSet {
    std::array<bool, 256> in{};
    constexpr explicit LetterSet(const char* letters) {
        for (; *letters != 0; ++letters) in[static_cast<unsigned char>(*letters)] = true;
    }
    bool Has(const Str& code) const {
        return code.size() == 1 && in[static_cast<unsigned char>(code[0])];
    }
};

// The processor code: the first character of the processor letter.
void TakeProcessor(Context& c, const Str& letter) {
    c.Processor.clear();
    if (!letter.empty()) c.Processor += letter[0];
}

// Gives the branch to run when it left values to their first reader (the engine is then as the
// dispatch saw it), otherwise null: the dispatch is taken again after the head's work.
Branch Head(ProcessorFieldArgs& a, Context& c, bool deferable) {
    auto& g = G();
    g.FieldOverflowMark = 0;
    c.Cursor = a.FieldCursor;
    Branch branch = nullptr;
    if (deferable) {
        TakeProcessor(c, g.ProcessorLetter);
        const DispatchRow& row = kDispatch[RowIndex(c.Processor, KindG())];
        if (MayDefer(row)) branch = row.branch;
    }
    c.ReplyPending = c.IndustryPending = true;
    if (branch != nullptr) {
        if (StrIsBlank(g.ExtensionValue1)) SetTxnDateTime();
    } else {
        Gathered(Replied(c));
        TakeProcessor(c, g.ProcessorLetter);
    }
    c.Outcome = 0;
    c.ProcessorChar = c.Processor.empty() ? 0 : static_cast<unsigned char>(c.Processor[0]);
    c.SlotPending = true;
    // C writes its field text over before reading it and never reads the padded amount.
    if (branch == ProcessorC) {
        c.PaddingPending = true;
        return branch;
    }
    c.PaddedAmount = a.TotalCents;
    // The processor code has one character at most.
    static constexpr LetterSet kDisplayed("017DABGKZXpru"), kPlain("@*4ACEIMPTWYcghmnowxy");
    if (kDisplayed.Has(c.Processor)) {
        a.FieldText = AmountDisplay(a.TotalCents);
        c.PaddedAmount = a.FieldText;
    } else if (kPlain.Has(c.Processor)) {
        a.FieldText = a.TotalCents;
    } else {
        a.FieldText.clear();
        (a.FieldText += kFsChar) += a.TotalCents;
    }
    c.PaddingPending = true;
    if (!deferable) SlotX(Padded(c));
    return branch;
}

}  // namespace

ProcessorFieldContext PrepareProcessorField(ProcessorFieldArgs& a) {
    Context c;
    Head(a, c, false);
    return c;
}

void RunProcessorBranch(ProcessorFieldArgs& a, ProcessorFieldContext& c) {
    kDispatch[RowIndex(c.Processor, KindG())].branch(a, c);
}

void FinishProcessorField(ProcessorFieldArgs& a, ProcessorFieldContext& c) {
    a.FieldCursor = c.Cursor;
    a.MessageComplete = c.Outcome;
    for (Str* s : {&c.PaddedAmount, &c.WorkText, &c.StayDays, &c.ArrivalDate, &c.DepartureDate,
                   &c.ProgramLetter, &c.MarketKind, &c.CustomerCode, &c.TaxAmountText,
                   &c.IndustryDetail, &c.CmPFlag})
        s->clear();
}

void BuildProcessorField(ProcessorFieldArgs& a) {
    // What a branch may change, to be put back when an amount does not fit. The texts are kept in
    // buffers that live on between calls (the engine builds one message at a time), so keeping
    // them costs no allocation. The field text changes places with its buffer and starts empty:
    // the head sets it before anything reads it.
    static struct {
        Str message, field, total, prefix;
    } kept;
    kept.field.swap(a.FieldText);
    a.FieldText.clear();
    const std::int32_t keptCursor = a.FieldCursor, keptComplete = a.MessageComplete;
    // Reused as the kept texts are: fourteen texts made and freed on every field cost more.
    static ProcessorFieldContext c;
    c.Reset();
    // The head changes none of the texts kept here (only the host message step reaches them), so
    // they are kept once the branch is known: C changes its message, total and prefix only where
    // it can no longer fail.
    const Branch branch = Head(a, c, true);
    const bool keepAll = branch != ProcessorC;
    if (keepAll) {
        kept.message = a.MessageText;
        kept.total = a.TotalCents;
        kept.prefix = a.FieldPrefix;
    }
    if (branch != nullptr)
        branch(a, c);
    else
        RunProcessorBranch(a, c);
    if (G().FieldOverflowMark != 0) {
        if (keepAll) {
            a.MessageText = kept.message;
            a.TotalCents = kept.total;
            a.FieldPrefix = kept.prefix;
        }
        a.FieldText.swap(kept.field);
        a.FieldCursor = keptCursor;
        a.MessageComplete = keptComplete;
        return;
    }
    // The exit without clearing the work texts: the context ends with the call.
    a.FieldCursor = c.Cursor;
    a.MessageComplete = c.Outcome;
}

}  // namespace zov
