#include "program/settle_batch.h"

#include <sys/file.h>

#include <array>

#include "config/entry_form.h"
#include "entry/auto_settle.h"
#include "host/transfer_blocks.h"
#include "hostmsg/merchant_schedule.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/sequence_numbers.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/batch_listing.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::int32_t kLastSlot = 4;

enum class Stage {
    MerchantList,
    MerchantStart,
    PassStart,
    PassEnd,
    AfterMerchant,
    Finish,
    EarlyFinish,
    Return
};

Str Abs(const Str& amount) {
    return !amount.empty() && amount[0] == '-' ? amount.substr(1) : amount;
}

// A number of the status lines: a leading blank, or "-" for a negative value.
Str Signed(const Str& number) {
    return !number.empty() && number[0] == '-' ? number : " " + number;
}

bool Has(const Str& letters, std::int32_t code) {
    return code != 0 && letters.find(static_cast<char>(code)) != Str::npos;
}

// A name that request fields may give: a bare file name of the data directory.
bool BareName(const Str& name) {
    return name.find_first_of("/\\") == Str::npos && name.find("..") == Str::npos;
}

SettleModuleState& State() {
    auto& p = G().SettleModule;
    if (!p) p = std::make_shared<SettleModuleState>();
    return *p;
}

std::int32_t Processor(std::int32_t slot) {
    return slot >= 0 && slot < 12 ? G().SettleProcessorLetters[static_cast<std::size_t>(slot)] : 0;
}

void CloseLock(SettleModuleState& s) {
    if (s.lockFile != 0) {
        if (std::FILE* f = FileStream(s.lockFile)) ::flock(::fileno(f), LOCK_UN);
        FileClose(s.lockFile);
        s.lockFile = 0;
    }
}

// Takes PassFile + ".SLK" for the pass: truncated and held with an exclusive lock, so that a
// second engine cannot settle the same slot at the same time.
bool TakeLock(SettleModuleState& s) {
    auto& g = G();
    const std::size_t cut = s.passFile.find_last_of("/\\");
    const Str dir = cut == Str::npos ? Str() : s.passFile.substr(0, cut + 1);
    const Str base = cut == Str::npos ? g.DataFileBase : g.DataFileBase.substr(cut + 1);
    const Str dotted = s.passFile + ".";
    Str marker = dir + StrLeft(base, 6) + "T" + StrRight(dotted, 2) + MsgText(kMsgSettleMarker);
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    FileOpen(marker, mode, number, status);
    if (number != 0 && status == 0) FileClose(number);
    if (status != 0) return false;
    s.passLockFile = s.passFile + ".SLK";
    mode = kOpenWrite;
    number = 0;
    FileOpen(s.passLockFile, mode, number, status);
    if (status != 0) return false;
    std::FILE* f = FileStream(number);
    if (!f || ::flock(::fileno(f), LOCK_EX | LOCK_NB) != 0) {
        FileClose(number);
        return false;
    }
    s.lockFile = number;
    return true;
}

void RestoreFields(SettleModuleState& s, std::int32_t slot) {
    SaveRestoreTxnFields(1, s.kind, slot);
}

// The end of a pass that never reached its transmission: message n is its result.
void OpeningFailure(SettleModuleState& s, std::int32_t message) {
    s.settleMsgNo = message;
    s.passOk = 0;
    s.hostResult = 0;
    s.passStatus = 0;
    s.passResultText = MsgText(message);
}

Str OwnSetFile() { return Str(1, kSelectAlternate); }

// The close of a pass that sends nothing: its result from the counter line and field 0.
void ResultWithoutTransmission(SettleModuleState& s) {
    s.settleBlock = "OK " + s.settleFileName;
    Str counter = StrMid(s.counterLine, 5, 12);
    counter.resize(12, ' ');
    s.passResultText = counter + s.settleBlock;
    if (!Has("VhkmLnvf3", Processor(s.passSlot)))
        s.passResultText = "0" + s.sequenceText + s.passResultText;
}

}  // namespace

SettleModuleState& SettleState() { return State(); }

// Pass values (counts, amounts, dates, sequence numbers, counters); false when the pass input
// file cannot be opened.
bool SettlementProperValues(SettleModuleState& s) {
    auto& g = G();
    s.settlementProper = -1;
    g.SettlementPhase = -1;
    Str input = s.outputBase + MsgText(kMsgSettleInput);
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(input, mode, number, status);
    if (number != 0) FileClose(number);
    if (status != 0) {
        OpeningFailure(s, kMsgSettleOpen);
        return false;
    }
    s.passOk = -1;
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    g.BatchProcessorCode = Processor(s.passSlot);
    s.countText = StrLTrim(StrFromInt(s.txnCount));
    s.itemCountText = StrZeroPadInt(s.itemCount < 0 ? -s.itemCount : s.itemCount, 4);
    s.netDisplay = AmountDisplay(s.netTotal);
    s.netAbs = Abs(s.netTotal);
    s.netSign = StrSignOfAmount(s.netTotal);
    s.salesTotal = StrDiffInt(s.netTotal, s.credit);
    s.creditTotal = Abs(s.credit);
    s.settleBlock = s.netDisplay;
    const Str today = DateTextLocal();
    Str noTime;
    s.todayMMDDYY = DateToMMDDYY(today);
    s.nowHHMMSS = TimeToKey(noTime);
    s.todayKey = DateToKey(today);
    std::int32_t counterStep = s.closeNoSend != 0 ? kCounterAdvance : kCounterPeek;
    s.sequenceSecond.clear();
    s.batchNumber = StrRight(s.passFile, 1);
    std::int32_t peek = kSequencePeek;
    NextSequenceNumber(s.batchNumber, s.sequenceSecond, peek);
    std::int32_t slot = s.passSlot;
    s.sequenceText = SequenceCounter(s.counterLine, slot, counterStep);
    s.nextBatchNumber = StrZeroPadInt(StrValInt(StrMid(s.counterLine, 19, 4)) + 1, 6);
    s.counterTail = StrMid(s.counterLine, 23, 8);
    s.counterTail.resize(8, ' ');
    return true;
}

SettleReviewFunction& SettleReview() {
    static SettleReviewFunction review =
        static_cast<void (*)(Str&, std::int32_t&, Str&, std::int32_t&, std::int32_t&, Str&,
                             std::int32_t&)>(&BatchListing);
    return review;
}

SettleRecordFunction& SettleRecordStep() {
    static SettleRecordFunction step = &SettlementRecords;
    return step;
}

void WriteSettlementLog(std::int32_t& flag) {
    auto& g = G();
    const Str kept = g.FieldValueArray[0];
    if (kept.find('~') == Str::npos && (flag == 0 || g.OptionsField2Mode < 0))
        g.FieldValueArray[0] = kept + "~" + StrMid(StrRight(g.CurrentSetFileName, 12), 5, 4) + "~" +
                               StrFromInt(g.CardTypeSlot);
    std::int32_t log = 0;
    if (flag != 0)
        log = -kMsgSettleRunLog;
    else if (g.OptionsField2Mode == 1 || g.OptionsField2Mode == -2)
        log = -kMsgSettleListLog;
    if (log != 0) {
        Str name = StrFromIntPlain(log);
        std::int32_t extension = -1;
        FileAppendRecord(name, extension);
    }
    g.FieldValueArray[0] = kept;
}

namespace {

Stage AfterClose(CloseOutcome outcome) {
    switch (outcome) {
        case CloseOutcome::PassAgain:
            return Stage::PassStart;
        case CloseOutcome::EarlyFinish:
            return Stage::EarlyFinish;
        case CloseOutcome::PassEnd:
            break;
    }
    return Stage::PassEnd;
}

// The record path of the pass, and what the run does after it.
Stage AfterRecords(SettleModuleState& s, char entry) {
    s.queued = kRecordsPassEnd;
    SettleRecordStep()(entry);
    if (s.queued == kRecordsQueued) return Stage::Return;
    if (s.queued == kRecordsEarlyFinish) return Stage::EarlyFinish;
    return Stage::PassEnd;
}

// Pass start, review and decision; the settlement proper and the close without transmission
// follow in the same call.
Stage PassStart(SettleModuleState& s) {
    auto& g = G();
    s.restoreForm = EntryFormMemo();
    s.passOk = -1;
    s.passStatus = -1;
    s.hostResult = -1;
    s.passResultText.clear();
    g.CardTypeSlot = s.passSlot;
    const Str letter = StrMid(g.DataFileLetters, s.passSlot + 1, 1);
    ShowStatus("Settlepass" + (letter.empty() ? Str(" ") : letter) + StrFromInt(s.passSlot));
    if (letter.empty() || letter == " ") {
        s.passFile = " ";
        return Stage::PassEnd;
    }
    s.passFile = g.DataFileBase + letter;
    if (g.StationMode == 0) {
        CloseLock(s);  // a slot settled again still holds its lock
        if (!TakeLock(s)) {
            OpeningFailure(s, kMsgLockFile);
            return Stage::PassEnd;
        }
        if (!FinishLeftClose(s.passFile, s.passSlot)) {
            OpeningFailure(s, kMsgSettleRename);
            s.passResultText += ": " + s.closeFailure;
            return Stage::PassEnd;
        }
    }
    g.CardTypeSlot = s.passSlot;
    g.SettlementPhase = -1;
    const std::int32_t processor = Processor(s.passSlot);
    g.BatchProcessorCode = processor;
    const Str table4 = StrStore5x12(4, s.passSlot);
    const auto listed = [&](const Str& letters) {
        return Has(letters, processor) || (StrLeft(table4, 2) == "CH" && processor == 'E') ||
               (StrLeft(table4, 1) == "L" && processor == 'u');
    };
    s.listed = listed(MsgText(354) + "0o") ? -1 : 0;

    s.reviewText.clear();
    s.netTotal.clear();
    s.credit.clear();
    s.txnCount = s.itemCount = s.settleCount = s.force = 0;
    SettleReview()(s.reviewText, s.txnCount, s.netTotal, s.itemCount, s.settleCount, s.credit,
                   s.force);
    RestoreFields(s, s.passSlot);
    s.passOk = s.reviewText == Str(1, kEscape) ? 0 : -1;
    s.closeNoSend =
        (processor == 'B' && g.SettleHour != 99) || Has("GHIKW", processor) || s.kind == "SF" ? -1
                                                                                              : 0;
    s.passDataFile = s.passFile + ".000";
    s.passStatus = -1;
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    s.settleBlock = MsgText(kMsgSelectionLine);
    ShowStatus("Settle? " + Str(1, static_cast<char>(processor)) + StrFromInt(s.passSlot) +
               StrFromInt(s.settleCount) + StrFromInt(s.itemCount) + StrFromInt(s.txnCount) + "|" +
               Signed(s.netTotal));

    bool notSettled = (!Has("9AEFIORTYcory", processor) && s.itemCount == 0) ||
                      s.settleCount == 0 || s.passOk == 0;
    if (notSettled && s.passOk != 0 && s.force != 0) {
        notSettled = false;
        s.closeNoSend = 1;
        s.settleFileName = "000000000000";
    }
    if (notSettled) {
        if (s.passStatus == -1) s.passStatus = 1;
        ShowStatus("Not Settled ");
        s.settleMsgNo = kMsgNotSettled;
        s.passResultText = MsgText(kMsgNotSettled);
        return Stage::PassEnd;
    }
    if (g.StationMode != 0) {
        g.SettlementPhase = 0;
        CloseLock(s);
        return Stage::Return;
    }
    std::int32_t minute = 0;
    DelayedStartMinutes(minute);
    if (minute != 0) {
        Str key;
        WaitUntilTime(minute, key);
        if (key == Str(1, kEscape)) {
            CloseLock(s);
            g.SettlementPhase = 0;
            Str own = OwnSetFile();
            LoadSetFile(own);
            g.AnswerText = "N" + MsgText(kMsgNotSettled);
            return Stage::Return;
        }
    }
    if (s.rotation == 0) {
        Str name = s.passFile + "." + MsgText(kMsgSettleOutput);
        for (char digit = '1'; !name.empty() && FileExists(name) != 0 && digit <= '9'; ++digit) {
            DeleteFileRetry(name);
            name.back() = digit;
        }
    }
    s.outputBase = g.FileDirectory;
    s.listed = listed(MsgText(354) + "o") ? -1 : 0;
    if (s.kindSX) s.passDataFile = s.settleFileName;
    s.nothingSettled = 0;
    if (!SettlementProperValues(s)) return Stage::PassEnd;
    if (s.closeNoSend != 0) {
        ResultWithoutTransmission(s);
        return AfterClose(CloseSettledPass(s));
    }
    return AfterRecords(s, 0);
}

// The slot after the pass slot: 12 wraps to 0, 6 is never settled.
std::int32_t NextSlot(std::int32_t slot) {
    ++slot;
    if (slot == 12) slot = 0;
    if (slot == 6) slot = 7;
    return slot;
}

std::int32_t FirstSlot() {
    const std::int32_t p5 = Processor(5);
    return Has("4Gy", p5) && StrStore5x12(4, 5) != StrStore5x12(4, 4) ? 5 : 7;
}

Stage PassEnd(SettleModuleState& s) {
    auto& g = G();
    CloseLock(s);
    RestoreFields(s, s.passSlot);
    g.ExtensionValue3 = s.passResultText;
    g.ExtensionValue3Length = StrLen(s.passResultText);
    g.CardTypeSlot = s.passSlot;
    g.ExtensionValue4 = s.hostResult != -1 ? "N" : "S";
    SetTxnDateTime();
    if (s.passOk == 0 && s.hostResult == 0) {
        std::int32_t flag = -1;
        WriteSettlementLog(flag);
    }
    if (s.passFile != " ") {
        std::int32_t flag = 0;
        WriteSettlementLog(flag);
    }
    const bool settled = s.passOk != 0 && s.hostResult != 0;
    if (!settled && g.MenuSettleFlag == 0 && g.OptionsField2Mode >= 0) return Stage::EarlyFinish;
    if (s.passSlot != kLastSlot) {
        s.passSlot = NextSlot(s.passSlot);
        return Stage::PassStart;
    }
    return Stage::AfterMerchant;
}

// The early finish of a run: logged, every pass file closed, handed back through "1A".
Stage EarlyFinish(SettleModuleState& s) {
    auto& g = G();
    g.CardTypeSlot = s.passSlot;
    std::int32_t flag = 0;
    WriteSettlementLog(flag);
    flag = 1;
    WriteSettlementLog(flag);
    CloseLock(s);
    g.SettlementPhase = 0;
    if (g.ProgramChain.empty()) g.ProgramChain = "1A";
    Str own = OwnSetFile();
    LoadSetFile(own);
    return Stage::Return;
}

Stage MerchantList(SettleModuleState& s) {
    for (;;) {
        std::int32_t mode = s.listCode, hour = 0, written = 0, day = 0;
        MerchantScheduleFile(mode, s.nextMerchant, hour, written, day);
        if (s.savedFields[1].find('~') != Str::npos || s.nextMerchant.empty()) return Stage::Finish;
        if (mode < 0) {  // no working hour: not due
            s.listCode = kScheduleNext;
            continue;
        }
        Str name = s.nextMerchant;
        LoadSetFile(name);
        if (name == Str(1, kSelectMissing)) {
            s.listCode = kScheduleDelete;
            continue;
        }
        return Stage::MerchantStart;
    }
}

Stage MerchantStart(SettleModuleState& s) {
    auto& g = G();
    s.rotation = 0;
    if (g.MenuSettleFlag != 0 && s.savedComposeMode == 0) g.FieldValueArray[0] = "YVM";
    s.passSlot = FirstSlot();
    return Stage::PassStart;
}

Stage AfterMerchant(SettleModuleState& s) {
    auto& g = G();
    for (std::size_t i = 0; i < 4; ++i) g.FieldValueArray[i] = s.savedFields03[i];
    if (g.OptionsField2Mode >= 0 || !s.listInUse) return Stage::Finish;
    // A settled merchant keeps its place in the schedule for its next settlement; the walk goes
    // on after its name as the schedule holds it.
    s.listCode = kScheduleNext;
    return Stage::MerchantList;
}

Stage Finish(SettleModuleState& s) {
    auto& g = G();
    Str own = OwnSetFile();
    LoadSetFile(own);
    g.SettlementPhase = 0;
    if (s.nothingSettled != 0) {
        s.passStatus = 0;
        g.AnswerText = MsgText(kMsgNotSettled);
        g.ExtensionValue3 = g.AnswerText;
        g.ExtensionValue3Length = StrLen(g.AnswerText);
        g.AnswerText = "N" + g.AnswerText;
        if (g.StationMode != 0 && g.ProgramChain.size() >= 2) g.ProgramChain.erase(0, 2);
    } else if (!s.lastSettledText.empty()) {
        g.AnswerText = "Y" + s.lastSettledText;
        g.ApprovedFlag = -1;
    }
    g.AutoSettleState = 0;
    AutoSettleCheck();
    if (g.MenuSettleFlag != 0) {
        if (g.MenuChoice != 17)
            g.MenuSettleFlag = 0;
        else
            g.ProgramChain = "CE" + g.ProgramChain;
    }
    return Stage::Return;
}

void Run(SettleModuleState& s, Stage stage) {
    while (stage != Stage::Return) {
        switch (stage) {
            case Stage::MerchantList:
                stage = MerchantList(s);
                break;
            case Stage::MerchantStart:
                stage = MerchantStart(s);
                break;
            case Stage::PassStart:
                stage = PassStart(s);
                break;
            case Stage::PassEnd:
                stage = PassEnd(s);
                break;
            case Stage::AfterMerchant:
                stage = AfterMerchant(s);
                break;
            case Stage::Finish:
                stage = Finish(s);
                break;
            case Stage::EarlyFinish:
                stage = EarlyFinish(s);
                break;
            case Stage::Return:
                break;
        }
    }
}

// Entry blank: the start of a run.
Stage Start(SettleModuleState& s) {
    auto& g = G();
    for (std::size_t i = 0; i < 12; ++i) s.savedFields[i] = g.FieldValueArray[i];
    for (std::size_t i = 0; i < 4; ++i) s.savedFields03[i] = g.FieldValueArray[i];
    if (StrLen(g.WorkString) != 2 || Str("St SX SF").find(g.WorkString) == Str::npos)
        g.WorkString = "ST";
    SaveRestoreTxnFields(0, s.kind, g.CardTypeSlot);
    s.kind = g.WorkString;
    s.kindSX = s.kind == "SX";
    // A label of the request's form is the form's text, not a value of the request.
    const auto value = [&](std::size_t i) {
        return g.FieldTypes[i] == kFieldTypeLabel ? Str() : g.FieldValueArray[i];
    };
    s.settleFileName = value(0);
    s.settleOutputName = value(1);
    if (s.kindSX) {
        // No default settle file is configured: "SX" names its own, and the file that receives
        // its records (an empty name would leave a close that can never finish).
        for (const Str* name : {&s.settleFileName, &s.settleOutputName})
            if (!BareName(*name) || name->empty()) {
                g.AnswerText = "N" + MsgText(kMsgSettleOpen) + ": " + *name;
                return Stage::Return;
            }
        ExpandMessageText(s.settleFileName, 0, kDirData);
        ExpandMessageText(s.settleOutputName, 0, kDirData);
    }
    s.nothingSettled = -1;
    s.settlementProper = 0;
    s.lastSettledText.clear();
    s.rotation = 0;
    s.savedComposeMode = g.SettlementPhase;
    s.listInUse = s.savedFields[1].find('~') == Str::npos && g.OptionsField2Mode < 0;
    if (s.listInUse) {
        s.nextMerchant.clear();
        s.listCode = kScheduleNext;
        return Stage::MerchantList;
    }
    return Stage::MerchantStart;
}

}  // namespace

void SettleBatch() {
    auto& g = G();
    SettleModuleState& s = State();
    const char entry = static_cast<char>(g.ChainSubCode);
    switch (entry) {
        case 'S':
            Run(s, AfterClose(CloseSettledPass(s)));
            return;
        case 'F':
        case '1':
        case 'C':
            Run(s, AfterRecords(s, entry));
            return;
        default:
            Run(s, Start(s));
            return;
    }
}

}  // namespace zov
