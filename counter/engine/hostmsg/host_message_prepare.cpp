// The main path of the host message step before the message is built: the slot's processor,
// host code and files, the amounts, and the checks that complete a transaction locally.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "hostmsg/host_message_state.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/sequence_numbers.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

// Made before any message: a function's own static would be checked at every call.
const Str kNoField;

// A stored slot text as StrStore5x12 reads it, without the copy.
const Str& SlotText(std::int32_t table, std::int32_t slot) {
    const Str* text = StrStore5x12Element(table, slot);
    return text ? *text : kNoField;
}

// Opens the file for appending and closes it at once; a data file made here starts with the
// day stamp, as the engine's other data files do, so that later updates find their first line.
// Mostly the file is there already, and one open does all this needs.
bool TouchFile(const EngineGlobals& g, Str name, bool dated) {
    if (FileTouchPresent(name)) return true;
    Str check = name;
    std::int32_t missing = 0;
    FileCheckExists(check, missing);
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return false;
    if (missing != 0 && FileLof(number) == 0) {
        // A data file holds card numbers: one made here is the owner's alone.
        if (std::FILE* stream = FileStream(number)) fchmod(fileno(stream), S_IRUSR | S_IWUSR);
        if (dated) {
            std::int32_t quote = -1;
            FilePrintLine(number, g.TodayText, quote);
        }
    }
    FileClose(number);
    return true;
}

// Splits the host code text into its variants and the code itself.
void SplitVariants(EngineGlobals& g, HostMessageModuleState& s, const Str& text) {
    std::array<std::string_view, 3> pieces;
    std::size_t count = 0, start = 0;
    for (; count < 3; ++count) {
        const std::size_t at = text.find('~', start);
        if (at == Str::npos) break;
        pieces[count] = std::string_view(text).substr(start, at - start);
        start = at + 1;
    }
    // Assigned in place: the variants keep their room between messages.
    static constexpr std::size_t kVariantPiece[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 2}};
    for (std::size_t k = 0; k < 3; ++k) {
        if (count == 0)
            s.variants[k] = text;
        else
            s.variants[k] = pieces[kVariantPiece[count][k]];
    }
    if (count == 0)
        g.HostTxnCode = text;
    else
        g.HostTxnCode = std::string_view(text).substr(start);
}

// A class-8 transaction against the amount authorized so far: an increase goes to the host as a
// positive split, a decrease (where the processor takes one) as a negative split.
void SplitByDifference(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const Str difference = StrDiffInt(a.TotalCents, a.PriorAmount3);
    std::int32_t sign = StrSignOfAmount(difference);
    const bool takesDecrease = g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0 ||
                               g.IndustryMailOrder != 0;
    if (s.processor == '4' &&
        ((sign < 0 && !takesDecrease) || StrSignOfAmount(a.TotalCents) == 0))
        sign = 0;
    a.PriorAmount3.clear();
    if (sign < 0 && s.negativeDifference != 0) {
        a.TotalCents = StrLeft(difference, 1) == "-" ? StrMidFrom(difference, 2) : difference;
        a.CXMode = 1;
        g.HostTxnCode = s.variants[0];
    } else if (sign > 0) {
        a.TotalCents = difference;
        if (s.industryVariant != 0) {
            g.HostTxnCode = s.variants[2];
            a.CGCIMode = 1;
        } else {
            a.CGCIMode = -1;
        }
    } else {
        g.HostTxnCode = s.variants[1];
    }
    if (s.followOn != 0 && (a.CGCIMode != 0 || a.CXMode != 0)) {
        g.ExtensionValue4 = "R";
        s.savedFlag1 = g.BatchSendFlag1;
        s.savedFlag2 = g.BatchSendFlag2;
        g.BatchSendFlag1 = -1;
        g.BatchSendFlag2 = 0;
    }
}

}  // namespace

HostSection PrepareMainPath(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    s.confirmState = 0;
    s.workFileFlag = 0;
    s.industryVariant = 0;
    s.negativeDifference = 0;
    const std::int32_t slot = g.CardTypeSlot;
    const auto us = static_cast<std::size_t>(slot < 0 || slot > 11 ? 0 : slot);

    if (g.ChainSubCode == 'B') {
        g.ChainSubCode = ' ';
        s.workText = CurrentReply(g);
        g.AnswerText = s.workText;
        s.result = 0;
        g.ExtensionValue4 = "N";
        return HostSection::LocalAnswer;
    }
    const Str heldText = g.ProcessorLetter;
    if ((slot == 0 || slot == 1) && (heldText == "v" || heldText == "M" || slot == 0) &&
        heldText != "E" && heldText != "Q" && heldText != "V") {
        Str first, third;
        std::int32_t mode = -1;
        InterpretHostResponse(first, mode, third);
        if (StrLen(StrRTrim(third)) > 15 || heldText != "Y") {
            if (g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0 || g.IndustryCruise != 0)
                s.industryVariant = 1;
            if (StrFindInText("CDTrs", Str(1, static_cast<char>(g.SettleProcessorLetters[us]))) ==
                0)
                s.negativeDifference = 1;
        }
    }
    const Str& code = g.WorkString;
    a.CGCIMode = code == "CG" || code == "CI" ? (s.industryVariant != 0 ? 1 : -1) : 0;
    a.CXMode = code == "CX" ? -1 : 0;
    s.sendTime.clear();
    g.ReceiptLine.clear();
    s.collectedAnswer.clear();

    s.slotLetter = StrMid(g.DataFileLetters, slot + 1, 1);
    s.processor = static_cast<char>(g.AuthProcessorLetters[us]);
    s.processorText = Str(1, s.processor);
    s.hostFormat = static_cast<char>(g.SettleProcessorLetters[us]);
    g.ProcessorLetter = s.processorText;
    g.CurrentProcessorCode = s.processor;
    a.SlotSetup = SlotText(2, slot);
    s.tOption = s.processor == 'T' && StrLeft(StrStore3x2A(slot, 0, 0), 1) == "N" ? -1 : 0;
    s.tableFlag = s.settlementRecordState == 0 && (s.processor == 'v' || s.tOption != 0) &&
                          g.OptionsField5Mode >= 2 && g.BatchSendFlag1 != 0
                      ? -1
                      : 0;
    s.forcedDigit = (s.processor == 'v' || s.tOption != 0) && g.OptionsField5Mode >= 2 &&
                            g.BatchSendFlag1 != 0 && s.settlementRecordState == 0
                        ? -1
                        : 0;
    if (s.slotLetter.empty() || s.slotLetter == " ") s.slotLetter = "C";

    const Str kept = g.WorkString;
    if (g.WorkString == "C1" && s.processor == s.hostFormat) g.WorkString = "C6";
    SplitVariants(g, s, CodeValueLookup(slot, 0));
    g.WorkString = kept;

    s.slotFileLetter = s.processor == 'P' && s.slotLetter == "G" ? "C" : s.slotLetter;

    Str lockFile = g.DataFileBase + s.slotLetter + ".SLK";
    if (!TouchFile(g, std::move(lockFile), false)) {
        g.AnswerText = MsgText(187);
        s.result = 0;
        g.ExtensionValue4 = "N";
        return HostSection::LocalAnswer;
    }
    s.dataFile = g.DataFileBase + s.slotLetter + ".000";
    if (!TouchFile(g, s.dataFile, true)) {
        g.AnswerText = MsgText(131);
        s.result = 0;
        g.ExtensionValue4 = "N";
        return HostSection::LocalAnswer;
    }
    g.BatchDataFileName = s.dataFile;

    s.savedSequence = g.ExtensionValue6;
    if (s.tFlag != -1) {
        if (g.FormKindC != 0 && g.FormKind != 1 && s.processor == 'r') {
            g.ExtensionValue6 = "000000";
        } else if ((s.processor == 'P' || s.processor == 'G') && !g.ExtensionValue6.empty() &&
                   g.FormKind == 5) {
            Str number = s.slotFileLetter, companion;
            std::int32_t write = kSequencePeek;
            NextSequenceNumber(number, companion, write);
            g.ExtensionValue6 = number;
        } else if (g.ExtensionValue6.empty()) {
            // A new transaction has no number yet; its message carries the one the record is
            // stored with once answered, read (not taken) from the slot's sequence file.
            Str number = s.slotFileLetter, companion;
            std::int32_t write = kSequencePeek;
            NextSequenceNumber(number, companion, write);
            g.ExtensionValue6 = number;
            g.KeptReplyText = companion;
        }
    }
    Str line;
    std::int32_t counterSlot = slot, operation = 0;
    a.SequenceText = SequenceCounter(line, counterSlot, operation);
    a.MessageSequence = g.ExtensionValue6;
    if (StrLeft(g.CardTypeName, 1) == "J" && (s.processor == 'b' || s.processor == 'N'))
        StrMidAssign(g.HostTxnCode, 1, 1, "0");

    s.followOn = 0;
    const Str& header = SlotText(4, slot);
    std::string_view list358;
    Str missing358;  // the text MsgText gives a message that has none
    if (!MsgTextView(358, list358)) list358 = missing358 = MsgText(358);
    const bool listed = s.hostFormat != 0 && list358.find(s.hostFormat) != std::string_view::npos;
    if (listed && g.CardTypeCode == "BE") s.followOn = 1;
    if (!listed && (StrMid(header, 2, 1) == "H" || s.hostFormat != 'E') &&
        (StrLeft(header, 1) == "L" || s.hostFormat != 'u') &&
        ((s.hostFormat != '7' && s.hostFormat != 'P') || g.IndustryFoodOrBar == 0))
        s.followOn = 1;
    return MessageAmounts(g, s);
}

HostSection MessageAmounts(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const Str& code = g.WorkString;
    a.CashBackCents.clear();
    if (g.CashBackFieldIndex >= 0) {
        const Str v = FieldAt(g, g.CashBackFieldIndex);
        a.CashBackCents = StrSignOfAmount(v) == 0 ? Str() : AmountToCents(v);
    }
    a.TotalCents.clear();
    a.BaseCents.clear();
    a.PriorAmount1.clear();
    a.PriorAmount2.clear();
    a.PriorAmount3.clear();
    a.TipCents.clear();
    if (g.AmountFieldIndex >= 0) {
        a.TotalCents = AmountToCents(FieldAt(g, g.AmountFieldIndex));
        const std::int32_t vat = CodeListIndex("VATVTT");
        if (vat > 0 && FormatSetting(28) == "0")
            a.TotalCents = StrSumInt(a.TotalCents, AmountToCents(FieldAt(g, vat)));
        a.BaseCents = a.TotalCents;
        if (g.FormKindC != 0 && g.IndustryFoodOrBar != 0 && g.TipFieldIndex >= 0) {
            a.TipCents = AmountToCents(FieldAt(g, g.TipFieldIndex));
            if (code == "CA" && StrSignOfAmount(a.TipCents) == 0)
                a.TipCents =
                    StrDivInt(StrMulInt(a.TotalCents, StrFromIntPlain(g.AmountPercent)), 100);
            a.TotalCents = StrSumInt(a.TotalCents, a.TipCents);
            if (code != "CO" && code != "CT" && code != "GO") a.BaseCents = a.TotalCents;
        }
        const Str status = StrMid(g.ExtensionValue4, 2, 1 << 20);
        a.PriorAmount1 = a.PriorAmount2 = a.PriorAmount3 = status;
        const std::size_t t1 = status.find('~');
        if (t1 != Str::npos) {
            a.PriorAmount1 = status.substr(0, t1);
            a.PriorAmount2 = status.substr(t1 + 1);
            const std::size_t t2 = a.PriorAmount2.find('~');
            if (t2 != Str::npos) {
                a.PriorAmount3 = a.PriorAmount2.substr(t2 + 1);
                a.PriorAmount2 = a.PriorAmount2.substr(0, t2);
            }
        }
        if (a.PriorAmount1.empty() || g.FormKind == 1 || g.FormKind == 2) {
            a.PriorAmount1 = a.BaseCents;
        } else if (code == "CG" || code == "CI") {
            if (s.industryVariant != 0) g.HostTxnCode = s.variants[2];
            if (code == "CG") a.TotalCents.clear();
            if (CodeListIndex("CME") >= 0)
                a.TotalCents = StrSumInt(a.TotalCents, AmountToCents(FieldByCode("CME", "")));
            a.BaseCents = a.TotalCents;
        } else if (code == "CX") {
            a.TotalCents = "0";
        } else if (g.FormKind == 8 && code != "C1" && code != "CT") {
            SplitByDifference(g, s);
        }
        a.PriorAmount3 = StrSumInt(a.PriorAmount3, a.BaseCents);
        if (a.PriorAmount1.empty()) a.PriorAmount1 = a.TotalCents;
        if (a.PriorAmount2.empty()) a.PriorAmount2 = a.PriorAmount1;
    }
    if (g.ExtensionValue4.empty()) g.ExtensionValue4 = "X";
    if (g.FormKind == 7 || g.FormKind == 8) s.savedFirstAnswer = CurrentReply(g);
    return HostSection::Checks;
}

HostSection ChecksBeforeMessage(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const Str& code = g.WorkString;
    g.ExtensionValue4 = StrLeft(g.ExtensionValue4, 1) + a.BaseCents;
    if (g.FormKind == 7 || g.FormKind == 8)
        g.ExtensionValue4 += "~" + a.PriorAmount2 + "~" + a.PriorAmount3;

    const std::int32_t entry = g.RequiredEntryFieldIndex;
    if ((g.SwitchGPos != 0 || g.AuxDeviceMode == 1 || g.RequiredEntryFlag != 0) && entry >= 0 &&
        FieldAt(g, entry).empty()) {
        g.AnswerText = MsgText(172);
        s.result = 0;
        g.ExtensionValue4 = "N";
        return HostSection::LocalAnswer;
    }
    // The increment state of a split comes from the check of the increment against the amount
    // authorized; without it the state stays as the last split left it.
    if (a.CGCIMode == 1 || a.CXMode == 1) {
        if (g.FormKind == 7) a.TotalCents = StrDiffInt(a.PriorAmount3, a.PriorAmount1);
    } else {
        s.incrementState = -a.CGCIMode;
    }
    if (s.processor == 'X' && code == "GD") {
        Str work = MsgText(537);
        std::int32_t mode = kOpenWrite, number = 0, status = 0;
        FileOpen(work, mode, number, status);
        if (status == 0) {
            std::int32_t quote = -1;
            FilePrintLine(number, g.TodayText, quote);
            FileClose(number);
        }
        s.downloadBlock = 1;
        g.BatchSendFlag1 = -1;
        return HostSection::Header;
    }
    const std::int32_t amount = g.AmountFieldIndex;
    if ((g.LastRequestCode != "GS" || g.BatchSendFlag1 == 0) && g.FormKindG != 0 && amount >= 0) {
        const Str cents = AmountToCents(FieldAt(g, amount));
        if ((s.processor == 'J' || s.processor == 'X') && code == "G1" &&
            StrCompareNum(cents, g.FloorAmount) < 0) {
            g.AnswerText = MsgText(56) + " " + g.ExtensionValue6;
            s.result = -1;
            return HostSection::LocalAnswer;
        }
        return HostSection::Header;
    }
    if (amount >= 0 && g.PurchaseCardMode != 0 && g.PurchaseCardLevel3 == 0 &&
        s.processor == 'v' && g.FormKindC != 0) {
        const Str limit = StrMid(a.SlotSetup, 42, 5) + "00";
        if (StrCompareNum(AmountToCents(FieldAt(g, amount)), limit) <= 0) {
            ParseProcessorResponse(a.FieldText);
            s.result = -1;
            SetReply(g, a.FieldText);
            g.AnswerText = a.FieldText;
            return HostSection::LocalAnswer;
        }
    }
    if (StrMid(StrStore5x12(3, g.CardTypeSlot), 21, 1) > "1" && g.CardTypeSlot >= 7) {
        g.AnswerText = MsgText(35) + " " + g.ExtensionValue6;
        s.result = -1;
        return HostSection::LocalAnswer;
    }
    const bool approvalGiven = CodeListIndex("Apv") >= 0 && !FieldByCode("Apv", "").empty();
    // A debit goes to the host whatever approval code came with it: only the host checks its PIN.
    if (approvalGiven && g.FormKindD != 0) return HostSection::Header;
    if (!approvalGiven) {
        if (g.FormKind == 1 || g.FormKind == 2 || g.FormKind == 6 || code == "D2" || code == "D3")
            return HostSection::Header;
        a.FieldText = g.SettlementHeaderText;
        if (s.fromFollowOn) return HostSection::Header;
        if (g.FormKind == 7 || g.FormKind == 8) {
            if (s.incrementState > 0) return HostSection::Header;
            g.ExtensionValue4 = "A" + a.PriorAmount1 + "~" + a.PriorAmount2 + "~" + a.PriorAmount3;
        }
        if (g.FormKind == 8 && !CurrentReply(g).empty())
            a.FieldText = CurrentReply(g);
        else
            ParseProcessorResponse(a.FieldText);
    } else {
        SetReply(g, "");
    }
    s.result = -1;
    g.AnswerText = a.FieldText;
    return HostSection::LocalAnswer;
}

}  // namespace zov
