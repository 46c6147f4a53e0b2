// The host message's header and first field: the slot's header text as each processor wants it,
// the address and card-track values, the time stamps, and the first value of the body (the host
// code, or what a processor puts in its place).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "hostmsg/host_message_rules.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/processor_g.h"
#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/card_tracks.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr char kFs = kFieldSeparator;

const Str kFsText(1, kFs);

void SetChar(Str& text, std::int32_t position, char c) {
    if (position >= 1 && position <= StrLen(text)) text[static_cast<std::size_t>(position - 1)] = c;
}

char CharAt(const Str& text, std::int32_t position) {
    return position >= 1 && position <= StrLen(text) ? text[static_cast<std::size_t>(position - 1)]
                                                     : '\0';
}

// A one-letter text (most often it is that letter already).
void SetText(Str& text, char c) {
    if (text.size() == 1 && text[0] == c) return;
    text.clear();
    text += c;
}

// The value of a text of at most nine digits and nothing else (an amount in cents); false for
// any other text.
bool PlainCents(const Str& text, std::uint32_t& value) {
    if (text.size() > 9) return false;
    std::uint32_t v = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

// sum = StrSumInt(sum, add). Two plain amounts (every message's) are added in place, so the
// text keeps its room and no text is made; any other text takes StrSumInt.
void AddCents(Str& sum, const Str& add) {
    std::uint32_t x = 0, y = 0;
    if (!PlainCents(sum, x) || !PlainCents(add, y)) {
        sum = StrSumInt(sum, add);
        return;
    }
    std::uint32_t v = x + y;  // below 2,000,000,000: it fits, as StrSumInt's would
    char digits[10];
    char* const end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const auto n = static_cast<std::size_t>(end - first);
    sum.resize(n);
    std::memcpy(sum.data(), first, n);
}

// The industry flag of the letters "E", "D", "Q" and "P" at its value 1.
bool PurchaseCardOne(const EngineGlobals& g) { return g.PurchaseCardMode == 1; }

// The slot's header text as processors "I", "T" and "r" carry it (the others leave it).
[[gnu::noinline]] void HeaderRules(EngineGlobals& g, HostMessageModuleState& s) {
    Str& header = g.SettlementHeaderText;
    const Str& setup = s.a.SlotSetup;
    const std::int32_t slot = g.CardTypeSlot;
    switch (s.processor) {
        case 'I':
            if (StrLeft(header, 2) == "C.") header = StrMidFrom(header, 3);
            header = "P`" + kFsText + header;
            if (g.FormKind == 2) header += "99";
            break;
        case 'T': {
            if (s.tOption != 0) break;
            std::int32_t position = 0;
            if (slot == 2 || slot > 6)
                position = 1;
            else if (slot == 3)
                position = 11;
            else if (slot == 4)
                position = (g.CardTypeCode == "JC" || g.CardTypeCode == "JA") && StrLen(setup) >= 60
                               ? 49
                               : 39;
            if (position > 0) header += StrMid(setup, position, 10);
            break;
        }
        case 'r':
            if (StrLeft(header, 1) != "I")
                header = StrLeft(header, 2) + StrLeft(DateToKey(g.TodayText), 2) + StrMidFrom(header, 3);
            header = "*1" + header;
            break;
        default:
            break;
    }
}

// The first part of the header for the group "3KLSVsvfhkn" on a credit transaction (or "v"),
// appended to the header text once the group's rules have changed it.
void AppendGroupFirstPart(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    if (a.MessageSequence.size() > 4) a.MessageSequence.erase(0, a.MessageSequence.size() - 4);
    // The work letter (none: 0), behind the host code when "s" and "v" move it there.
    char work = '@';
    Str movedCode;
    char codeChar = '0';
    const bool swiped = g.CardSwiped != 0;
    const bool notPresent = g.IndustryMailOrder != 0;
    if (p == 'h') {
        codeChar = 'A';
    } else if (p == 'k') {
        work = 0;
    } else if ((p == 'L' || p == 'f') && swiped) {
        codeChar = g.Track1Present != 0 ? '1' : '2';
    } else if (ProcessorHas(p, HostRule::HeaderCodeGroup)) {
        if (std::string_view(g.HostTxnCode) == "56" &&
            (swiped || ((a.AvsZip.empty() || a.HasAvsData == 0) && !notPresent)))
            g.HostTxnCode[1] = '4';  // "56" becomes "54"
        if (s.tFlag != 0) StrMidAssign(g.HostTxnCode, 1, 1, "6");
        const Str& setting = g.FormatSettings[11];
        const char setting11 = setting.empty() ? '\0' : setting[0];
        const std::int32_t device = g.AuxDeviceMode;
        if (g.IndustryGasKind == 1) {
            work = 'E';
        } else if (setting11 == 'J') {
            work = 'C';
        } else if (setting11 == 'K') {
            work = 'D';
        } else if (!swiped && a.HasAvsData != 0) {
            work = 'N';
        } else if (((device == 0 || device == 4 || device == 5) && g.PinPadAnswerFlag != 0) ||
                   g.DeviceType == 4 || g.DeviceType == 2) {
            if (g.FormKindE != 0 || g.FormKindD != 0)
                work = device == 4 ? 'K' : 'S';
            else
                work = 'Z';
        }
        if (a.CXMode != 0) g.HostTxnCode = "59";
        if (!g.HostTxnCode.empty() && g.HostTxnCode[0] == '5' && g.CardTypeSlot > 6)
            StrMidAssign(g.HostTxnCode, 1, 1, "8");
        else if (g.FormKind == 4 && g.CardTypeCode == "BE")
            g.HostTxnCode = "84";
        if (PurchaseCardOne(g))
            codeChar = 'N';
        else if (g.SettlementHeaderText.empty() || g.SettlementHeaderText[0] != '5')
            codeChar = 'Y';
        if (p == 'v' &&
            (g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0 || notPresent ||
             g.IndustryCruise != 0 || g.IndustryAirline != 0) &&
            (!swiped || a.CGCIMode != 0)) {
            if (a.CGCIMode != 0)
                codeChar = 'I';
            else if (!notPresent)
                codeChar = 'P';
        }
        if (p == 's' || p == 'v') {
            if (g.FormKindG != 0) work = '@';
            movedCode.swap(g.HostTxnCode);  // the code leaves an empty text behind
        }
    }
    if (!ProcessorHas(p, HostRule::HeaderTerminal)) {
        if (work != 0)
            StrAppendAll(g.SettlementHeaderText, codeChar, a.MessageSequence, movedCode, work);
        else
            StrAppendAll(g.SettlementHeaderText, codeChar, a.MessageSequence, movedCode);
        return;
    }
    const std::int32_t mode5 = g.OptionsField5Mode;
    if ((mode5 == 2 || mode5 == 1 || g.BatchSendFlag1 != 0) && p != 'k' && g.Field14Flag == 0) {
        if (s.forcedDigit != 0)
            StrMidAssign(g.SettlementHeaderText, 2, 1, "4");
        else if (mode5 != -1)
            StrMidAssign(g.SettlementHeaderText, 2, 1, "2");
    }
    // The code, the middle text, the setup's four characters (s and v), the code letter, the
    // sequence, the work letter and the terminal letter, in one text.
    std::string_view middle, front;
    if (p == 's' || p == 'v')
        front = StrMidView(a.SlotSetup, p == 's' ? 10 : 19, 4);
    else if (p == 'S')
        middle = "00000000";
    else
        middle = StrMidView(a.SlotSetup, 23, 8);
    if (g.Field14Flag != 0 && (g.HostTxnCode == "56" || g.HostTxnCode == "54"))
        g.HostTxnCode = "01";
    char terminal;
    if (p == 'k' || g.Field14Flag != 0)
        terminal = 'T';
    else if (swiped)
        terminal = g.Track1Present != 0 ? 'H' : 'D';
    else
        terminal = PurchaseCardOne(g) ? '@' : 'X';
    if (work != 0)
        StrAppendAll(g.SettlementHeaderText, g.HostTxnCode, middle, front, codeChar,
                     a.MessageSequence, movedCode, work, terminal);
    else
        StrAppendAll(g.SettlementHeaderText, g.HostTxnCode, middle, front, codeChar,
                     a.MessageSequence, movedCode, terminal);
}

[[gnu::noinline]] Str ProcessorUFirstPart(EngineGlobals& g, HostMessageModuleState& s) {
    const bool swiped = g.CardSwiped != 0;
    const Str codeChar =
        g.BatchSendFlag1 != 0 && (g.OptionsField5Mode == 2 || g.BatchSendFlag2 == 0) ? "2" : "1";
    Str entry;
    if (g.FormKindE != 0 || g.FormKindD != 0) {
        entry = "3";
        if (g.HostTxnCode == "21" && !s.a.CashBackCents.empty()) g.HostTxnCode = "22";
    } else if (!swiped) {
        entry = "2";
    } else if (g.FormKindG != 0) {
        entry = "5";
    } else {
        entry = g.Track1Present != 0 ? "4" : "3";
    }
    Str text = codeChar + g.ExtensionValue6 + "F" + g.HostTxnCode;
    if (g.FormKind != 5 || g.FormKindC == 0) {
        if (g.WorkString != "Ct") {
            if (g.FormKindG == 0) text += g.PinPadAnswerFlag != 0 ? "1" : "0";
            text += "0" + entry;
        }
        if (g.FormKindD != 0)
            text += FieldAt(g, g.FormFieldTotal + 3) + kFsText;
        else if (g.FormKindG != 0)
            text += StrFind(g.FieldCodeList, MsgText(513)) > 0 ? "DL" : "CK";
    }
    return text;
}

// The first part of the header, appended to the header text (most processors put a lone
// separator there).
void AppendHeaderFirstPart(EngineGlobals& g, HostMessageModuleState& s) {
    Str& header = g.SettlementHeaderText;
    const char p = s.processor;
    if (p == '0') {
        header += g.BatchSendFlag2 == 0 && g.BatchSendFlag1 != 0 && s.settlementRecordState == 0
                      ? '\x1f'
                      : kFs;
        return;
    }
    if (ProcessorHas(p, HostRule::HeaderGroup)) {
        if (p == 'v' || g.FormKindC != 0) {
            AppendGroupFirstPart(g, s);
        } else {
            header += kFs;
        }
        return;
    }
    if (p == 'C') {
        // The sequence and the request code in fifteen characters, blank-padded or cut.
        char text[15];
        std::memset(text, ' ', sizeof text);
        const std::string_view sequence = std::string_view(s.a.MessageSequence).substr(0, 15);
        const std::string_view code =
            std::string_view(g.WorkString).substr(0, sizeof text - sequence.size());
        std::memcpy(text, sequence.data(), sequence.size());
        std::memcpy(text + sequence.size(), code.data(), code.size());
        header.append(text, sizeof text);
        return;
    }
    if (ProcessorHas(p, HostRule::HeaderBlankCredit)) {
        if (p != 'Z' && g.FormKindC == 0) header += kFs;
        return;
    }
    if (p == 'u') {
        const Str text = ProcessorUFirstPart(g, s);
        header += text;
        return;
    }
    header += kFs;
}

// The first value of processor "E".
[[gnu::noinline]] void ProcessorEFirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const Str& sequence = g.ExtensionValue6;
    if (g.FormKindD != 0) {
        a.FieldCursor = g.FormFieldTotal;
        if (!a.CashBackCents.empty() && g.WorkString == "D1") a.FieldText = "12";
        a.FieldText = "ZQS " + kFsText + a.FieldText + kFsText + StrRight(sequence, 4) + kFsText +
                      FieldAt(g, g.FormFieldTotal + 3);
        return;
    }
    if (g.FormKindG != 0) return;
    Str tail;
    if (g.FormKind == 0 || g.FormKind == 6) {
        a.FieldText += "000";
    } else {
        if (g.IndustryLodgingKind != 0 || g.IndustryCruise != 0)
            a.FieldText += "3";
        else if (g.IndustryFoodOrBar != 0)
            a.FieldText += "2";
        else
            a.FieldText += "1";
        const std::int32_t slot = g.CardTypeSlot;
        std::int32_t digit = slot;
        if (slot == 4)
            digit = g.CardTypeCode == "DC" ? 5 : 6;
        else if (slot == 2)
            digit = 4;
        else if (slot == 0 || slot == 1)
            digit = slot + 1;
        a.FieldText += StrFromIntPlain(digit) + (g.CardSwiped != 0 ? "1" : "0");
        tail = StrRight(sequence, 3);
    }
    a.FieldText += kFsText + StrRight(a.SequenceText, 6) + kFsText + tail;
}

[[gnu::noinline]] void Processor4FirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    Str& code = g.HostTxnCode;
    if (g.WorkString == "C8") StrMidAssign(g.SettlementHeaderText, 1, 1, "C");
    if (!s.a.CashBackCents.empty() && StrMid(code, 2, 1) == "1" && g.FormKindD != 0)
        StrMidAssign(code, 2, 1, "3");
    if (g.AmountFieldIndex < 0) return;
    if ((code == "11" || code == "41") && g.IndustryMailOrder != 0) StrMidAssign(code, 2, 1, "2");
    if ((code == "42" || code == "41") && (g.ProcessorLetter1 == '9' || g.ProcessorLetter1 == 'A'))
        StrMidAssign(code, 1, 1, "1");
}

[[gnu::noinline]] void ProcessorMFirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const Str& code = g.WorkString;
    const bool tips = g.IndustryFoodOrBar != 0;
    const bool lodging = g.IndustryLodgingKind != 0 || g.IndustryCruise != 0;
    if (g.CardTypeSlot == 3 && (lodging || tips)) {
        std::int32_t number = 0;
        if ((code == "C5" || code == "CT") && tips)
            number = 61;
        else if (code == "C1")
            number = tips ? 11 : 1;
        else if (code == "C3" && lodging)
            number = 3;
        if (number != 0) {
            a.FieldText = StrZeroPadInt(number, 2);
            g.HostTxnCode = a.FieldText;
        }
    } else if (g.FormKindD != 0 && !a.CashBackCents.empty() && g.AmountFieldIndex >= 0) {
        // The message's transaction code; the request keeps its own for the record.
        a.FieldText = StrSignOfAmount(FieldAt(g, g.AmountFieldIndex)) == 0 ? "92" : "91";
        g.HostTxnCode = a.FieldText;
    }
}

// Processor "W" on a debit: the whole body from the debit data behind the layout.
[[gnu::noinline]] void ProcessorWDebitBody(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const std::int32_t last = g.FormFieldTotal;
    a.MessageText = kFsText + a.FieldText + kFsText + FieldAt(g, last + 3) + kFsText +
                    FieldAt(g, last) + kFsText + HexToOctalText(FieldAt(g, last + 4));
    if (g.WorkString != "Db" && g.AmountFieldIndex >= 0) {
        a.MessageText += kFsText + FieldAt(g, g.AmountFieldIndex);
        if (g.CashBackFieldIndex >= 0 && g.CashBackFieldIndex == last - 2)
            a.MessageText += kFsText + FieldAt(g, last - 1);
    }
}

[[gnu::noinline]] void ProcessorYHeader(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    std::int32_t k = g.CardTypeSlot;
    if (k == 2 || k == 4)
        k = 5;
    else if (k == 3)
        k = 2;
    g.HostTxnCode = Str(1, static_cast<char>('0' + k)) + "12";
    a.FieldText.clear();
    if (StrLen(g.KeptReplyText) < 46) g.KeptReplyText = Str(45, '0') + "1";
    Str now;
    const Str& sequence = g.ExtensionValue6;
    g.SettlementHeaderText = TimeToKey(now) + sequence + StrLeft(a.SlotSetup, 4) + g.HostTxnCode +
                             StrMidFrom(g.SettlementHeaderText, 4) + StrMid(g.KeptReplyText, 42, 5) +
                             StrRight(sequence, 5);
}

[[gnu::noinline]] void ProcessorXFirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const bool credit = g.FormKindC != 0;
    if (a.HasAvsData != 0 && credit) SetChar(a.FieldText, 1, 'A');
    if (g.CardSwiped == 0 && g.FormKind != 5 && credit && StrLen(a.FieldText) >= 2)
        SetChar(a.FieldText, 2, static_cast<char>(CharAt(a.FieldText, 2) + 1));
    const Str digit =
        g.OptionsField5Mode == 1 || g.OptionsField5Mode == 2 || g.BatchSendFlag1 != 0 ? "1" : "0";
    const Str& sequence = g.ExtensionValue6;
    Str work = StrZeroPadInt(StrValIntPlus(sequence, -1), 3);
    if (g.FormKind == 5)
        work += "000" + StrMid(CurrentReply(g), 2, 3);
    else
        work += StrRight(sequence, 3);
    a.FieldText += digit + StrRight(a.SequenceText, 2) + work;
    if (g.FormKindG != 0) {
        a.FieldText += FieldAt(g, 1) + FieldAt(g, 2);
        a.FieldCursor = 3;
    }
}

[[gnu::noinline]] void ProcessorYLowerFirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    if (g.BatchSendFlag2 == 0 && g.BatchSendFlag1 != 0 && g.FormKindD != 0) {
        g.BatchSendFlag1 = -1;
        g.BatchSendFlag2 = 0;
    }
    if (g.CardSwiped != 0) {
        if (StrLen(a.FieldText) >= 2)
            SetChar(a.FieldText, 2, static_cast<char>(CharAt(a.FieldText, 2) - 1));
        a.HasAvsData = 0;
    }
    Str& header = g.SettlementHeaderText;
    header = StrLeft(a.SlotSetup, 6) + a.FieldText + "0" + Str(8, ' ') + header;
    StrMidAssign(header, 10, 8, StrMid(a.SlotSetup, 7, 8));
    if (g.IndustryFoodOrBar == 0)
        StrMidAssign(header, 15, 1, g.IndustryMailOrder != 0 || a.HasAvsData != 0 ? "M" : "G");
}

// The first values that build texts of their own, out of line (as the processors' functions
// above): the common path of the first value then needs no room for them.
[[gnu::noinline]] void ProcessorOFirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    if (g.EditCodeNumber != 0) {
        const Str extract = StrMid(FieldAt(g, g.FormFieldTotal + 1), 5, 16);
        Str reference;
        if (StrLeft(extract, 3) == "SEQ")
            reference = StrMid(extract, 5, 6);
        else if (StrMid(extract, 8, 3) == " S ")
            reference = StrMid(extract, 11, 6);
        a.FieldText = "CR" + kFsText + reference;
    } else {
        a.FieldText = "RQ";
    }
    a.FieldText += kFsText + a.MessageSequence;
}

[[gnu::noinline]] void ProcessorQFirstValue(HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    std::int32_t mode = 0, n1 = 0, n2 = 0, n3 = 0;
    Str t2, t3, t4;
    ProcessorFieldCheckComposer(mode, a.HasAvsData, n1, n2, n3, a.FieldText, t2, t3, t4);
}

[[gnu::noinline]] void ProcessorCapitalXFirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const Str& code = g.WorkString;
    if (code == "GO") {
        // The loop starts at the amount field; a layout without one starts at its first.
        if (g.AmountFieldIndex > 0) a.FieldCursor = g.AmountFieldIndex;
        Str response, extra;
        std::int32_t mode = -1;
        InterpretHostResponse(response, mode, extra);
        a.FieldText += kFsText + "11" + kFsText + response;
    } else if (code == "GD") {
        a.FieldText += kFsText + "001";
    }
}

[[gnu::noinline]] void ProcessorGFirstValue(HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    Str second;
    ComposeTxnCodeFields(a.FieldText, second, a.SlotSetup);
    if (a.CXMode == 1) StrMidAssign(a.FieldText, 5, 1, "6");
    a.FieldText += kFsText + second;
}

// The first value of the body by processor; the field loop takes it from here.
BodyStart FirstValue(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const bool check = g.FormKindG != 0;
    const Str& code = g.WorkString;
    switch (s.processor) {
        case '@':
            g.SettlementHeaderText = MsgText(482);
            break;
        case 'E':
            ProcessorEFirstValue(g, s);
            break;
        case '4':
            Processor4FirstValue(g, s);
            break;
        case 'f':
            if (check) break;
            [[fallthrough]];
        case 'L':
        case 'n':
        case 'h':
            if (a.FieldText == "91" || a.FieldText == "10") a.FieldText = "54";
            break;
        case 'M':
            ProcessorMFirstValue(g, s);
            break;
        case 'b':
        case 'N':
            if (g.CardTypeSlot > 6) SetChar(a.FieldText, 1, '0');
            break;
        case 'O':
            ProcessorOFirstValue(g, s);
            break;
        case 'Q':
            ProcessorQFirstValue(s);
            break;
        case 'W':
            if (g.FormKindD != 0 && (StrMid(code, 2, 1) < ":" || StrMid(code, 2, 1) == "b")) {
                ProcessorWDebitBody(g, s);
                return BodyStart::AfterLastField;
            }
            break;
        case 'X':
            ProcessorCapitalXFirstValue(g, s);
            break;
        case 'Y':
            if (s.slotOptionX != 0) ProcessorYHeader(g, s);
            break;
        case '%':
            if (check) a.FieldText = StrLeft(a.StampMDYhms, 10);
            break;
        case 'Z':
            if (check) a.FieldPrefix = ":";
            break;
        case 'g':
            if (!check) ProcessorGFirstValue(s);
            break;
        case 'o':
            if (code == "C3" && g.EditCodeNumber != 0) g.HostTxnCode = "12";
            break;
        case 'u':
            if (a.FieldCursor > g.AmountFieldIndex) a.FieldPrefix.clear();
            break;
        case 'x':
            ProcessorXFirstValue(g, s);
            break;
        case 'y':
            ProcessorYLowerFirstValue(g, s);
            break;
        default:
            break;
    }
    return BodyStart::Loop;
}

// The address-verification values of the layout.
[[gnu::noinline]] void TakeAddress(const EngineGlobals& g, ProcessorFieldArgs& a) {
    a.AvsZip = StrLTrim(FieldAt(g, g.RoleFieldIndexA));
    a.AvsStreet = StrUpper(StrLTrim(FieldAt(g, g.RoleFieldIndexB)));
    if ((!a.AvsZip.empty() && g.ZipCheckOption != 0) || !a.AvsStreet.empty()) a.HasAvsData = -1;
}

// The card tracks behind the expiry in the expiry field.
[[gnu::noinline]] void TakeCardTracks(const Str& cardData, ProcessorFieldArgs& a) {
    Str data = StrMidFrom(cardData, 5);
    ParseCardTrack(data, a.Track1Data, a.Track2Data);
}

}  // namespace

BodyStart HeaderAndFirstField(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    if (g.FormKind != 8) AddCents(a.PriorAmount1, a.TotalCents);
    s.settlementRecordState = 0;
    // Assigned in place: the header text keeps its room between messages.
    if (const Str* header = StrStore5x12Element(4, g.CardTypeSlot))
        g.SettlementHeaderText = *header;
    else
        g.SettlementHeaderText.clear();
    if (p == 'I' || p == 'T' || p == 'r') HeaderRules(g, s);

    a.HasAvsData = 0;
    a.AvsZip.clear();
    a.AvsStreet.clear();
    if ((a.CGCIMode == -1 || g.FormKind != 8) && g.RoleFieldIndexA >= 0 && g.RoleFieldIndexB >= 0 &&
        a.CGCIMode != 1 && a.CXMode == 0 &&
        (!ProcessorHas(p, HostRule::AvsFirstSlotsOnly) || g.CardTypeSlot == 0 ||
         g.CardTypeSlot == 1)) {
        TakeAddress(g, a);
    }

    // The reader's data follow the expiry in the expiry field; the reader flag is not kept for a
    // library request, so data behind the expiry count as read.
    const Str& cardData = FieldAt(g, g.ExpiryFieldIndex);
    const bool readerData = g.CardReaderFlag != 0 || cardData.size() > 4;
    g.CardSwiped = 0;
    g.Track1Present = 0;
    g.Track2Present = 0;
    const bool split = a.CGCIMode == 1 || a.CXMode == 1;
    if (g.ExpiryFieldIndex >= 0 && readerData &&
        !(ProcessorHas(p, HostRule::TrackNotOnSplit) && split) && !(a.CXMode != 0 && p == '4') &&
        !(p == 'T' && a.HasAvsData != 0)) {
        TakeCardTracks(cardData, a);
    }

    AppendHeaderFirstPart(g, s);

    for (std::int32_t k = g.FormFieldTotal - 1; k >= 0; --k)
        if (!FieldAt(g, k).empty()) {
            s.lastFilledField = k;
            break;
        }
    ClockStampPair(a.StampMDYhms, a.StampYMDhms, g.TodayText);

    a.MessageText.clear();
    a.FieldCursor = 0;
    a.FieldText = g.HostTxnCode;
    SetText(a.FieldPrefix, kFs);
    return FirstValue(g, s);
}

}  // namespace zov
