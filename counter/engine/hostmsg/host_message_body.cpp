// The host message itself: header and first field, the field loop over the layout (account,
// expiry and amount forms; the amount through the processor message builder) and the trailer.
#include <algorithm>

#include "entry/card_tracks.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/reply_interpret.h"
#include "program/amounts_dates.h"
#include "program/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr char kFs = '\x1c';
const Str kFsText(1, kFs);

bool In(const char* set, char c) { return c != 0 && Str(set).find(c) != Str::npos; }

Str FieldAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= 27) return "";
    return g.FieldValueArray[static_cast<std::size_t>(index)];
}

Str CodeAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= 21) return "";
    return g.FieldCodes[static_cast<std::size_t>(index)][0];
}

std::int32_t KindAt(const EngineGlobals& g, std::int32_t index) {
    if (index < 0 || index >= 21) return 0;
    return g.FieldTypes[static_cast<std::size_t>(index)];
}

// The first part of the header for the group "3KLSVsvfhkn" on a credit transaction (or "v").
Str GroupFirstPart(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    a.MessageSequence = StrRight(a.MessageSequence, 4);
    Str work = "@", codeChar = "0";
    const bool swiped = g.CardSwiped != 0;
    if (p == 'h') {
        codeChar = "A";
    } else if (p == 'k') {
        work.clear();
    } else if ((p == 'L' || p == 'f') && swiped) {
        codeChar = g.Track1Present != 0 ? "1" : "2";
    } else if (In("3SVvs", p)) {
        const bool notPresent = g.IndustryMailOrder != 0;
        if (g.HostTxnCode == "56" &&
            (swiped || ((a.AvsZip.empty() || a.HasAvsData == 0) && !notPresent)))
            g.HostTxnCode = "54";
        if (s.tFlag != 0) StrMidAssign(g.HostTxnCode, 1, 1, "6");
        const Str setting11 = FormatSetting(11);
        const std::int32_t device = g.AuxDeviceMode;
        if (g.IndustryGasKind == 1) {
            work = "E";
        } else if (StrLeft(setting11, 1) == "J") {
            work = "C";
        } else if (StrLeft(setting11, 1) == "K") {
            work = "D";
        } else if (!swiped && a.HasAvsData != 0) {
            work = "N";
        } else if (((device == 0 || device == 4 || device == 5) && g.PinPadAnswerFlag != 0) ||
                   g.DeviceType == 4 || g.DeviceType == 2) {
            if (g.FormKindE != 0 || g.FormKindD != 0)
                work = device == 4 ? "K" : "S";
            else
                work = "Z";
        }
        if (a.CXMode != 0) g.HostTxnCode = "59";
        if (StrLeft(g.HostTxnCode, 1) == "5" && g.CardTypeSlot > 6)
            StrMidAssign(g.HostTxnCode, 1, 1, "8");
        else if (g.CardTypeCode == "BE" && g.FormKind == 4)
            g.HostTxnCode = "84";
        if (g.PurchaseCardMode != 0)
            codeChar = "N";
        else if (StrLeft(g.SettlementHeaderText, 1) != "5")
            codeChar = "Y";
        if (p == 'v' &&
            (g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0 || notPresent ||
             g.IndustryCruise != 0 || g.IndustryAirline != 0) &&
            (!swiped || a.CGCIMode != 0)) {
            if (a.CGCIMode != 0)
                codeChar = "I";
            else if (!notPresent)
                codeChar = "P";
        }
        if (p == 's' || p == 'v') {
            if (g.FormKindG != 0) work = "@";
            work = g.HostTxnCode + work;
            g.HostTxnCode.clear();
        }
    }
    Str text = codeChar + a.MessageSequence + work;
    if (In("3SVksv", p)) {
        const std::int32_t mode5 = g.OptionsField5Mode;
        if ((mode5 == 2 || mode5 == 1 || g.BatchSendFlag1 != 0) && p != 'k' && g.Field14Flag == 0) {
            if (s.forcedDigit != 0)
                StrMidAssign(g.SettlementHeaderText, 2, 1, "4");
            else if (mode5 != -1)
                StrMidAssign(g.SettlementHeaderText, 2, 1, "2");
        }
        Str middle;
        if (p == 's' || p == 'v')
            text = StrMid(a.SlotSetup, p == 's' ? 10 : 19, 4) + text;
        else if (p == 'S')
            middle = "00000000";
        else
            middle = StrMid(a.SlotSetup, 23, 8);
        if ((g.HostTxnCode == "56" || g.HostTxnCode == "54") && g.Field14Flag != 0)
            g.HostTxnCode = "01";
        Str terminal;
        if (p == 'k' || g.Field14Flag != 0)
            terminal = "T";
        else if (swiped)
            terminal = g.Track1Present != 0 ? "H" : "D";
        else
            terminal = g.PurchaseCardMode != 0 ? "@" : "X";
        text = g.HostTxnCode + middle + text + terminal;
    }
    return text;
}

void HeaderAndFirstField(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    if (g.FormKind != 8) a.PriorAmount1 = StrSumInt(a.PriorAmount1, a.TotalCents);
    s.settlementRecordState = 0;
    g.SettlementHeaderText = StrStore5x12(4, g.CardTypeSlot);

    a.HasAvsData = 0;
    a.AvsZip.clear();
    a.AvsStreet.clear();
    if ((a.CGCIMode == -1 || g.FormKind != 8) && g.RoleFieldIndexA >= 0 && g.RoleFieldIndexB >= 0 &&
        a.CGCIMode != 1 && a.CXMode == 0 &&
        (!In("TYA9", p) || g.CardTypeSlot == 0 || g.CardTypeSlot == 1)) {
        a.AvsZip = StrLTrim(FieldAt(g, g.RoleFieldIndexA));
        a.AvsStreet = StrUpper(StrLTrim(FieldAt(g, g.RoleFieldIndexB)));
        if ((!a.AvsZip.empty() && g.ZipCheckOption != 0) || !a.AvsStreet.empty()) a.HasAvsData = -1;
    }

    // The reader's data follow the expiry in the expiry field.
    const Str cardData = FieldAt(g, g.ExpiryFieldIndex);
    const bool readerData = g.CardReaderFlag != 0 || StrLen(cardData) > 4;
    g.CardSwiped = 0;
    g.Track1Present = 0;
    g.Track2Present = 0;
    if (g.ExpiryFieldIndex >= 0 && readerData &&
        !(In("YuC4", p) && (a.CGCIMode == 1 || a.CXMode == 1)) && !(a.CXMode != 0 && p == '4') &&
        !(p == 'T' && a.HasAvsData != 0)) {
        Str data = StrMid(cardData, 5, 1 << 20);
        ParseCardTrack(data, a.Track1Data, a.Track2Data);
    }

    Str first = kFsText;
    if (p == '0') {
        first =
            Str(1, g.BatchSendFlag2 == 0 && g.BatchSendFlag1 != 0 && s.settlementRecordState == 0
                       ? '\x1f'
                       : kFs);
    } else if (In("3KLSVsvfhkn", p)) {
        if (p == 'v' || g.FormKindC != 0) first = GroupFirstPart(g, s);
    } else if (p == 'C') {
        first = a.MessageSequence + g.WorkString;
        first.resize(15, ' ');
    } else if (In("*@RUYZco", p)) {
        if (p == 'Z' || g.FormKindC != 0) first.clear();
    }
    g.SettlementHeaderText += first;

    for (std::int32_t k = g.FormFieldTotal - 1; k >= 0; --k)
        if (!FieldAt(g, k).empty()) {
            s.lastFilledField = k;
            break;
        }
    Str now;
    const Str time = TimeToKey(now);
    a.StampMDYhms = DateToMMDDYY(DateTextLocal()) + time;
    a.StampYMDhms = DateToKey(g.TodayText) + time;

    a.MessageText.clear();
    a.FieldCursor = 0;
    a.FieldText = g.HostTxnCode;
    a.FieldPrefix = kFsText;
    if (p == '@') {
        g.SettlementHeaderText = MsgText(482);
    } else if (p == 'X') {
        if (g.WorkString == "GO") {
            a.FieldCursor = g.AmountFieldIndex;
            Str response, extra;
            std::int32_t mode = -1;
            InterpretHostResponse(response, mode, extra);
            a.FieldText += kFsText + "11" + kFsText + response;
        } else if (g.WorkString == "GD") {
            a.FieldText += kFsText + StrZeroPadInt(s.downloadBlock, 3);
        }
    }
}

// The account field of a swiped card.
void SwipedAccount(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    a.FieldText = a.Track2Data;
    if (g.ExpiryFieldIndex == a.FieldCursor + 1) ++a.FieldCursor;
    const bool firstTrack = g.Track1Present != 0 && MsgText(356).find(p) != Str::npos &&
                            StrLeft(a.Track1Data, 1) == "B" && g.FormKindC != 0;
    if (firstTrack) {
        a.FieldText = a.Track1Data;
        if (MsgText(357).find(p) == Str::npos && g.CardTypeSlot == 3) {
            const std::size_t caret = a.FieldText.find('^');
            if (caret != Str::npos) {
                Str head = a.FieldText.substr(0, caret + 1);
                head.erase(std::remove(head.begin(), head.end(), ' '), head.end());
                a.FieldText = head + a.FieldText.substr(caret + 1);
            }
        }
        if (p == 'Y') a.FieldText = "%" + a.FieldText + "?";
    } else if (p == 'Y') {
        a.FieldText = ";" + a.FieldText + "?";
    }
}

// The expiry field's form.
bool ExpiryField(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    if (p == 'c') return false;
    a.FieldText = StrZeroPad(StrLeft(a.FieldText, 4), 4);
    if (a.FieldText == "2222" || a.FieldText == "1111") a.FieldText = p == 'C' ? "    " : "";
    if (g.ExpiryOrderOption == 0 && StrLen(a.FieldText) == 4) {
        const Str first = StrLeft(a.FieldText, 2), last = StrRight(a.FieldText, 2);
        const bool swap = (In("0347CGLMNSTVYbefhmnrsuvwxy", p) && g.FormKindC != 0 &&
                           (first > "12" || last <= "12")) ||
                          ((In("ikvs", p) || p == 'W') && last > "12");
        if (swap) a.FieldText = last + first;
    }
    if (p == 's' || p == 'v') a.FieldText += kFsText;
    return true;
}

bool HandedToBuilder(const EngineGlobals& g, char p) {
    return (g.FormKindG != 0 && In("@GQPSTXblmqruvx", p)) ||
           (g.FormKindD != 0 && In("@*4lDEGMQWcgoruvxy", p)) ||
           (g.FormKindC != 0 && In("@*013479ABCDEGIKLMOPQRSTVWYZcfghklmnopqrsuvwxy", p));
}

// The field loop; false when the message must not be sent (an amount did not fit).
bool FieldLoop(EngineGlobals& g, HostMessageModuleState& s, bool resume) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    const bool credit = g.FormKindC != 0, debit = g.FormKindD != 0, check = g.FormKindG != 0;
    const bool blankCode = StrLTrim(a.FieldText).empty();
    const bool leaveOut = (check && In("@CGJPRUu", p)) || (debit && In("@*4Gouy", p)) ||
                          (credit && In("@*3479AGKLPSTUVZcfhknouy", p)) || (blankCode && p != 'C');
    if (!leaveOut && !resume) a.MessageText = a.FieldPrefix + a.FieldText;
    std::int32_t last = g.FormFieldTotal;
    if (g.FormKind == 7 || g.FormKind == 8) {
        const std::int32_t old = g.RoleFieldIndexC;
        g.RoleFieldIndexC = CodeListIndex("APV");
        if (g.RoleFieldIndexC < 0 && old == last - 1) --last;
    }
    if (p == 'x' && g.FormKind == 5) return true;

    while (a.FieldCursor < last) {
        const std::int32_t c = a.FieldCursor;
        s.fieldCode = CodeAt(g, c);
        a.FieldText = FieldAt(g, c);
        bool skip = false;
        if (StrUpper(StrLeft(s.fieldCode, 2)) == "CM") skip = true;
        if (!skip && StrLeft(s.fieldCode, 1) == "E" && StrMid(s.fieldCode, 2, 1) < "A" && p == 'v')
            skip = true;
        if (!skip && In("kKQuC", p) && c == g.RoleFieldIndexC) skip = true;
        if (!skip) {
            a.FieldPrefix =
                p == 'P' || p == '@' || (p == 'Y' && s.slotOptionX != 0)
                    ? Str()
                    : (p == 'C'
                           ? (c == g.AccountFieldIndex && g.CardTypeSlot > 6 ? Str("Y") : Str(" "))
                           : kFsText);
            if (p == 'P' && a.MessageText.empty()) a.MessageText = " ";
            if (c == g.AccountFieldIndex && s.duplicateOverride != 0 &&
                StrLeft(a.FieldText, 1) == "F")
                a.FieldText.erase(0, 1);
            a.MessageComplete = 0;
            if (c == g.AccountFieldIndex && g.CardSwiped != 0) {
                SwipedAccount(g, s);
            } else if (c == g.ExpiryFieldIndex) {
                skip = !ExpiryField(g, s);
            } else if (!s.fieldCode.empty() && s.fieldCode[0] >= 'a') {
                skip = true;
            } else if (c == g.AmountFieldIndex && HandedToBuilder(g, p)) {
                BuildProcessorField(a);
                if (g.FieldOverflowMark != 0) return false;
                if (a.MessageComplete != 0) skip = true;
            }
        }
        if (!skip) a.MessageText += a.FieldPrefix + a.FieldText;
        ++a.FieldCursor;
        const std::int32_t n = a.FieldCursor;
        if (n >= last) break;
        const bool pastStreet = !(p == 'm' || p == 'M') || n > g.RoleFieldIndexB;
        if (pastStreet && FieldAt(g, n).empty() && KindAt(g, n) != 9 && n > g.TipFieldIndex &&
            n > s.lastFilledField && n > g.AmountFieldIndex && n > g.AccountFieldIndex &&
            n != g.RoleFieldIndexB && CodeAt(g, n) != "BAT" && g.CardTypeSlot < 7)
            break;
    }
    return true;
}

void Trailer(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    if (In("Lnh", p) || ((p == 'K' || p == 'f') && g.FormKindC != 0)) {
        Str work = "00";
        if (p == 'K')
            work = FieldByCode("CMj", "") + kFsText + FieldByCode("CMK", "") + kFsText +
                   FieldByCode("CMk", "") + kFsText + FieldByCode("APV", "") + kFsText;
        a.MessageText += kFsText + g.HostTxnCode + kFsText + work;
        if (p == 'h')
            a.MessageText += kFsText +
                             (g.Track1Present != 0 ? "81" : (g.Track2Present != 0 ? "02" : "01")) +
                             "242";
    } else if (In("bN1", p) && StrRight(a.MessageText, 1) == kFsText) {
        a.MessageText.pop_back();
    } else if ((p == 'V' || p == 'T') && g.CardTypeCode == "BE" && g.FormKind == 4) {
        Str work = StrLeft(FieldByCode("cma", "111111"), 14);
        work.resize(14, ' ');
        if (p == 'V') {
            StrMidAssign(work, 11, 4, StrLeft(FieldByCode("cmd", "2222") + "    ", 4));
            a.MessageText += kFsText + kFsText + kFsText + work + kFsText;
        } else {
            a.MessageText += kFsText + kFsText + StrLeft(work, 6) + kFsText +
                             DateToMMDDYY(FieldByCode("Cmd", "2222222222"));
        }
    } else if ((In("lbq", p) && g.FormKindG != 0) || (p == 'Q' && g.WorkString != "Db")) {
        while (a.MessageText.size() >= 2 && a.MessageText.back() == kFs &&
               a.MessageText[a.MessageText.size() - 2] == kFs)
            a.MessageText.pop_back();
    }
    if (a.MessageText.empty()) a.MessageText = " ";
}

}  // namespace

HostSection BuildMessage(EngineGlobals& g, HostMessageModuleState& s, bool resume) {
    if (!resume) HeaderAndFirstField(g, s);
    if (!FieldLoop(g, s, resume)) {
        // Nothing cut is ever sent: the transaction is declined here.
        g.AnswerText = MsgText(22);
        s.result = 0;
        g.ExtensionValue4 = "N";
        return HostSection::LocalAnswer;
    }
    Trailer(g, s);
    return HostSection::Finish;
}

}  // namespace zov
