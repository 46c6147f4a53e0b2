// The processor message builder's branches of C, I, O and R, T and the hand-overs, Y and y.
#include "hostmsg/processor_field_parts.h"

namespace zov::processor_field {

// ---------------------------------------------------------------------------------------------
// C.

namespace {

Str TelephoneText() {
    Str setting = FormatSetting(4);
    const Str d = StrDigitsOnly(setting);
    return "(" + StrMid(d, 1, 3) + ")" + StrMid(d, 4, 3) + "-" + StrMid(d, 7, 4);
}

// FS and the tag in front of each of C's parts ("\034" is FS).
constexpr std::string_view kSequenceTagC = "\034CS", kMarketingTagC = "\034DM", kTipTagC = "\03412";

}  // namespace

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
        if (!Pack(kTipBlockC, {a.TipCents, StrDiffInt(total, a.TipCents), StrRight(Customer(c), 4)},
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

namespace {

const Str kRS(1, '\x1e');

}  // namespace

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

}  // namespace zov::processor_field
