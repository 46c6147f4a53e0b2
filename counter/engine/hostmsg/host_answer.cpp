// The host's answer to a message: classified, numbered (item sequence number, balance file) and
// recorded in the slot's data file.
#include "hostmsg/classify.h"
#include "hostmsg/compose.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/processor_p.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/sequence_numbers.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/card_tracks.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/file_copy.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

const Str& kFsText = kFieldSeparatorText;

bool IsDebit(const EngineGlobals& g) { return g.FormKindD != 0; }

}  // namespace

// The balance file is read back with its second line (the stored answer), so it is written with
// it, whole: a work file beside it, then one durable rename.
void WriteBalanceFile(const Str& name, std::int32_t& first, std::int32_t& second) {
    Str work = name + "~", workPath = name + "~", path = name;
    ExpandMessageText(workPath, 0, kDirData);
    ExpandMessageText(path, 0, kDirData);
    std::int32_t missing = 0;
    Str check = work;
    FileCheckExists(check, missing);
    if (missing == 0) DeleteFileRetry(workPath);
    std::int32_t extension = -1;
    if (FileAppendRecord(work, extension) != 0 || !FileReplace(workPath, path))
        ShowStatus("UPDATE FAILED:" + path);
    std::int32_t back = 1;
    SaveRestoreContext(back, first, second);
}

namespace {

// Item sequence number and balance file; true when a balance request was queued instead.
bool NumberAnswer(EngineGlobals& g, HostMessageModuleState& s, HostSection& next) {
    const char p = s.processor;
    const Str reply = CurrentReply(g);
    const std::int32_t cls = g.FormKind;
    const bool skip =
        s.repeat != 0 || (p == 'r' && g.FormKindC != 0 && (s.result == 0 || cls != 1)) ||
        (p == 'E' && g.FormKindG == 0 &&
         (s.result == 0 || (cls != 1 && cls != 3 && cls != 4 && cls != 5))) ||
        (p == 'y' && !IsDebit(g) && s.result == 0) ||
        ((p == 'P' || p == 'k') && ((StrMid(reply, 12, 1) == "B" && StrMid(reply, 2, 2) == "A0") ||
                                    cls == 5 || reply.empty())) ||
        (p == 'x' && cls == 5);
    if (skip) return false;
    if (p == 'E' && cls == 1 && g.FormKindG == 0) {
        const Str host = StrMid(reply, 8, 6);
        if (host != StrRight(s.a.SequenceText, 6)) {
            Str line = host;
            std::int32_t slot = g.CardTypeSlot, op = 3;
            SequenceCounter(line, slot, op);
            Str number = s.slotFileLetter, companion = reply;
            std::int32_t write = kSequenceStore;
            NextSequenceNumber(number, companion, write);
        }
    }
    Str number = s.slotFileLetter, companion = reply;
    std::int32_t write = kSequenceStore;
    NextSequenceNumber(number, companion, write);
    g.ExtensionValue6 = number;
    g.KeptReplyText = companion;

    if (p == 'M' && s.result != 0) {
        Str answer, extra;
        std::int32_t cls2 = s.result;
        InterpretHostResponse(answer, cls2, extra);
        if (StrLen(answer) > 13 && cls != 0) {
            const std::int32_t count = StrValInt(StrMid(answer, 12, 3)) - 1;
            std::int32_t flag = 0, first = s.result, second = 0;
            SaveRestoreContext(flag, first, second);
            s.resultSavedByBalance = first;
            s.balanceSavedFlag = second;
            s.balanceFile = g.DataFileBase + s.slotFileLetter + ".BAL";
            const Str& code = g.WorkString;
            if (code == "C1" || code == "C3" || code == "C5") {
                Str name = s.balanceFile;
                std::int32_t mode = kOpenRead, number2 = 0, status = 0;
                FileOpen(name, mode, number2, status);
                if (status == 0) {
                    std::int32_t readMode = kReadContinuation;
                    ReadRecord(number2, readMode);
                    FileClose(number2);
                    Str stored, extra2;
                    std::int32_t c3 = -1;
                    InterpretHostResponse(stored, c3, extra2);
                    const bool current =
                        StrLen(stored) > 13 && StrValInt(StrMid(stored, 12, 3)) >= count;
                    std::int32_t back = 1;
                    SaveRestoreContext(back, first, second);
                    if (!current) {
                        s.balancePart = StrMid(stored, 7, 5) + StrZeroPadInt(count, 3);
                        const Str old = s.a.MessageText;
                        s.a.MessageText =
                            kFsText + "50" + StrMid(old, 4, StrLen(old) - 5) + s.balancePart;
                        s.followUp = -1;
                        next = HostSection::Finish;
                        return true;
                    }
                }
            }
            WriteBalanceFile(s.balanceFile, first, second);
            s.result = first;
        }
    }
    if (p == 'r' && StrValInt(g.ExtensionValue6) > 400) s.autoSettleCode = 99;
    return false;
}

// Where the completion step's capture append takes the same approval into the same file, this
// step leaves it to that later append, which also carries the signature.
bool CaptureAppendFollows(const EngineGlobals& g, const HostMessageModuleState& s) {
    return s.result != 0 && (g.DeviceType == 1 || g.DeviceType == 3) && g.BatchModeFlag == 0 &&
           g.FormKindC != 0 && g.FormKind > 0 && g.BatchDataFileName == s.dataFile;
}

// Recording; true when the next message of a follow-on transaction is to be built.
bool RecordAnswer(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const std::int32_t cls = g.FormKind;
    Str work = MsgText(537);
    Str workPath = work, dataPath = s.dataFile;
    ExpandMessageText(workPath, 0, kDirData);
    ExpandMessageText(dataPath, 0, kDirData);
    // Only a work file that this request wrote from the data file (its stored-transaction update,
    // or the backup below) may take the data file's place; any other is stale and is deleted.
    const Str written = !g.UnplacedWorkFile.empty() ? g.UnplacedWorkFile
                                                    : (s.workFileFromData != 0 ? workPath : Str());
    if ((cls == 5 || cls == 7 || cls == 8) && s.result != 0 && s.workFileFlag == 0 &&
        !written.empty()) {
        if (!FileReplace(written, dataPath)) ShowStatus("UPDATE FAILED:" + dataPath);
        g.UnplacedWorkFile.clear();
        s.workFileFlag = -1;
    } else if (written.empty()) {
        Str stale = work;
        std::int32_t missing = 0;
        FileCheckExists(stale, missing);
        if (missing == 0) DeleteFileRetry(workPath);
    }
    s.workFileFromData = 0;
    g.BatchSendFlag1 = s.savedFlag1;
    g.BatchSendFlag2 = s.savedFlag2;

    const bool write =
        s.repeat == 0 && g.LastRequestCode != "GS" &&
        ((StrLen(g.ExtensionValue5) < 20 && g.DeviceType != -1) ||
         (g.DeviceType != 1 && g.DeviceType != 3) || g.BatchSendFlag1 != 0 || g.FormKindC == 0);
    if (write) {
        s.savedReply = CurrentReply(g);
        s.savedTxnCode = g.WorkString;
        if (s.result != 0 && StrLeft(g.WorkString, 1) == "C") {
            const Str second = StrMid(g.WorkString, 2, 1);
            if (second == "B") g.WorkString = "C4";
            if (second == "C") g.WorkString = "CI";
            if (second == "D") g.WorkString = "CG";
        }
        if (a.CGCIMode != 0 || a.CXMode != 0) {
            if (g.WorkString != "CX" && g.AmountFieldIndex >= 0 && g.AmountFieldIndex < 27)
                g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)] =
                    AmountDisplay(a.TotalCents);
            if (cls == 8) {
                if (a.CGCIMode != 0) {
                    g.WorkString = "C6";
                    StrMidAssign(g.ExtensionValue4, 1, 1, "A");
                } else {
                    StrMidAssign(g.ExtensionValue4, 1, 1, "R");
                }
                if (s.result == 0) g.ExtensionValue4 = "N";
            }
        }
        if (!CaptureAppendFollows(g, s)) {
            std::int32_t extension = -1;
            Str name = s.dataFile;
            FileAppendRecord(name, extension);
        }
        if (s.workFileFlag == 0 && (cls == 5 || cls == 7 || cls == 8) && s.result == 0) {
            Str from = s.dataFile;
            Str to = work;
            CopyTextFile(from, to);
            s.workFileFromData = -1;
        }
        g.WorkString = s.savedTxnCode;
        if ((cls == 7 || cls == 8) && (a.CGCIMode != 0 || a.CXMode != 0) && s.result != 0) {
            const Str kept = g.ExtensionValue4;
            Str key = "UPDATE";
            std::int32_t code = 1;
            TransactionSaveQueue(key, code);
            g.WorkString = s.savedTxnCode;
            g.ExtensionValue4 = kept;
            if (cls == 8) {
                StrMidAssign(g.ExtensionValue4, 1, 1,
                             s.incrementState == 1 && a.CXMode == 1 ? "C" : "A");
                a.TotalCents = a.PriorAmount3;
                a.PriorAmount1 = a.PriorAmount3;
                g.HostTxnCode = s.variants[1];
            }
            a.CGCIMode = 0;
            a.CXMode = 0;
            if (!s.savedFirstAnswer.empty()) {
                SetReply(g, s.savedFirstAnswer);
                s.savedFirstAnswer.clear();
            }
            if (s.followOn != 0 && cls != 7 && (s.processor != 'M' || a.TotalCents != "0")) {
                Str from = s.dataFile;
                Str to = work;
                CopyTextFile(from, to);
                s.workFileFromData = -1;
                s.workFileFlag = 0;
                g.WorkString = g.WorkString == "CO" ? "C4" : "CA";
                std::int32_t extension = -1;
                Str name = s.dataFile;
                FileAppendRecord(name, extension);
                g.WorkString = s.savedTxnCode;
                Str number = s.slotFileLetter, companion = s.savedReply;
                std::int32_t peek = kSequencePeek;
                NextSequenceNumber(number, companion, peek);
                g.ExtensionValue6 = number;
                s.fromFollowOn = true;
                return true;
            }
            if (g.WorkString != "CX") {
                if (cls == 7) {
                    g.WorkString = "C4";
                    if (g.AmountFieldIndex >= 0 && g.AmountFieldIndex < 27)
                        g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)] =
                            AmountDisplay(a.PriorAmount2);
                    g.ExtensionValue4 =
                        "A" + a.PriorAmount1 + "~" + a.PriorAmount2 + "~" + a.PriorAmount3;
                }
                std::int32_t extension = -1;
                Str name = s.dataFile;
                FileAppendRecord(name, extension);
            }
        }
        if (g.PendingRecordsFlag != 0) {
            std::int32_t flag = 0, first = s.result, second = 0;
            SaveRestoreContext(flag, first, second);
            // The pending records pass through the current record; the answer's stays.
            const Str code = g.WorkString, reply3 = g.ExtensionValue3;
            const auto fields = g.FieldValueArray;
            const Str e1 = g.ExtensionValue1, e2 = g.ExtensionValue2, e4 = g.ExtensionValue4,
                      e5 = g.ExtensionValue5, e6 = g.ExtensionValue6;
            const std::int32_t length = g.ExtensionValue3Length;
            Str name = MsgText(529);
            std::int32_t mode = kOpenRead, number = 0, status = 0;
            FileOpen(name, mode, number, status);
            if (status == 0) {
                std::int32_t index = 0;
                while (!FileEof(number)) {
                    std::int32_t readMode = 0;
                    ReadRecord(number, readMode);
                    if (g.WorkString.empty() && FileEof(number)) break;
                    if (index++ > 0) {
                        std::int32_t extension = -1;
                        Str target = s.dataFile;
                        FileAppendRecord(target, extension);
                    }
                }
                FileClose(number);
            }
            std::int32_t back = 1;
            SaveRestoreContext(back, first, second);
            s.result = first;
            g.WorkString = code;
            g.FieldValueArray = fields;
            g.ExtensionValue1 = e1;
            g.ExtensionValue2 = e2;
            g.ExtensionValue3 = reply3;
            g.ExtensionValue3Length = length;
            g.ExtensionValue4 = e4;
            g.ExtensionValue5 = e5;
            g.ExtensionValue6 = e6;
        }
    }
    // An approval that asks for the purchase-card data of the "CMx" field: the answer says "Q",
    // and an interactive engine takes the field again at once.
    g.SecondApprovalFlag = 0;
    std::int32_t clerk = CodeListIndex("CMx");
    if (clerk < 0) clerk = CodeListIndex("CMX");
    const Str reply = CurrentReply(g);
    const std::int32_t at = StrFind(reply, "A048");
    if (clerk >= 0 && (cls == 1 || cls == 2) && s.result == -1 && g.PurchaseCardMode == 1 &&
        at > 0 && FieldAt(g, clerk).empty() && StrMid(reply, at + 4, 1) != "N")
        g.SecondApprovalFlag = -1;
    return false;
}

// Processors whose answers carry exchanges of their own: a further part asked for, a multi-part
// answer collected, a report continued. Exit when the answer goes on to be recorded.
HostSection ProcessorHooks(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    const Str& code = g.WorkString;
    std::int32_t sendTime = StrValInt(s.sendTime), length = g.ExtensionValue3Length, step = 0;
    Str reply = CurrentReply(g);
    if (p == 'P' && code == "Cd") {
        Str letter = s.slotFileLetter;
        ProcessorPMessages(9, sendTime, s.result, length, step, reply, letter, a.SlotSetup,
                           a.MessageText);
        SetReply(g, StrLeft(reply, length));
        if (step == 1) return HostSection::Finish;
    } else if (p == 'R' && code == "Ci" && g.TrainingMode == 0) {
        if (HostReplyContinues() != 0) {
            // After the first part, each part comes without its 17-character head.
            if (!s.collectedAnswer.empty()) reply = StrMidFrom(reply, 18);
            s.collectedAnswer += reply;
            a.MessageText.clear();
            return HostSection::Finish;
        }
        if (!s.collectedAnswer.empty()) {
            SetReply(g, s.collectedAnswer);
            s.collectedAnswer.clear();
            s.repeat = 0;
            s.result = -1;
            g.ExtensionValue4 = "A";
        }
    } else if (p == 'Q' && (code == "Cr" || code == "Cs" || code == "Ct" || code == "Cu")) {
        std::int32_t mode = 9;
        Str work;
        ProcessorFieldCheckComposer(mode, sendTime, s.result, length, step, reply, work,
                                    a.SlotSetup, a.MessageText);
        SetReply(g, StrLeft(reply, length));
        if (step == 1) return HostSection::Finish;
        if (step == 3 || step == 4) {
            a.FieldCursor = g.FormFieldTotal;
            a.FieldText.clear();
            a.FieldPrefix.clear();
        }
        if (step == 2 || step == 3) return HostSection::FieldLoop;
        g.BatchSendFlag1 = s.savedFlag1;
    }
    return HostSection::Exit;
}

}  // namespace

HostSection AnalyseAnswer(EngineGlobals& g, HostMessageModuleState& s, bool fromHooks) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    Str reply = CurrentReply(g);
    if (!fromHooks) {
        if (g.BatchSendFlag1 == 0 &&
            ((p == 'g' && reply.find(kFsText + "AP DUPE" + kFsText) != Str::npos) ||
             ((p == 'B' || p == 'M') && reply.find("DUPLICATE") != Str::npos))) {
            if (FieldAt(g, g.FormFieldTotal) == "OK")
                s.overrideAnswer = -1;
            else
                AskYesNo(47, 0, s.overrideAnswer);
            if (s.overrideAnswer == -1) {
                s.duplicateOverride = -1;
                return HostSection::Header;
            }
        }
        if (reply.empty()) {
            a.MessageText.clear();
            s.returnLetter = 'Q';
            return HostSection::NextStep;
        }
        ForgetDebitCardData(g);
        if (!(!g.ExtensionValue1.empty() && g.AuxDeviceMode == 1 && g.FormKind == 5)) {
            SetTxnDateTime();
            const Str first = StrLeft(g.ExtensionValue4, 1);
            if (first.empty() || first == "X" || first == "N") {
                if (g.ExtensionValue4.empty())
                    g.ExtensionValue4 = "A";
                else
                    StrMidAssign(g.ExtensionValue4, 1, 1, "A");
            }
        }
        s.workText = reply;
        if (p == 'X' && g.WorkString == "GD") return HostSection::Download;
        ClassifyHostResponse(s.result);
        if (s.localDecline) s.result = 0;
        s.localDecline = false;
        if (s.result == 0) g.ExtensionValue4 = "N";
        if (s.result != 0 && StrRight(a.TotalCents, 1) == "2" && g.TrainingMode != 0 &&
            a.CGCIMode == 0 && a.CXMode == 0 && g.FormKind == 8) {
            s.result = 0;
            SetReply(g, MsgText(6));
            reply = CurrentReply(g);
        }
        if (p == 'y' && IsDebit(g)) {
            if (s.confirmState == 0) {
                g.BatchSendFlag1 = s.savedFlag1;
                if (s.result != 0) {
                    s.confirmState = 1;
                    s.savedFirstAnswer = reply;
                    g.SettlementHeaderText = "EC" + StrMid(g.SettlementHeaderText, 14, 23);
                    a.MessageText = " " + StrMid(reply, 10, 12) + kFsText +
                                    AmountDisplay(a.TotalCents) + kFsText +
                                    StrMid(reply, StrLen(reply) - 7, 8);
                    SetReply(g, "");
                    g.AnswerText.clear();
                    return HostSection::Finish;
                }
            } else {
                Str answer;
                if (reply != "OK") {
                    s.result = 0;
                    answer = MsgText(113);
                } else {
                    answer = s.savedFirstAnswer;
                }
                g.AnswerText = answer;
                SetReply(g, answer);
                reply = answer;
                s.confirmState = 0;
            }
        }
        const bool followUpCondition =
            (StrMid(reply, 12, 1) == "B" && StrMid(reply, 2, 2) == "A0") ||
            (s.repeat != 0 && g.MessageKind == 3);
        const Str& code = g.WorkString;
        const bool followUp =
            followUpCondition &&
            (((p == '4' || p == 'G') && code == "D1") ||
             ((code == "C1" || code == "C3" || code == "C5") && p == 'P') || p == '*' || p == 'o');
        if (followUp) {
            if (g.FormFieldTotal + 3 < 27)
                g.FieldValueArray[static_cast<std::size_t>(g.FormFieldTotal + 3)].clear();
            s.followUp = 1;
            s.savedOutgoing = g.SendText;
            s.followUpCode =
                p == 'P' ? Str("30")
                         : (p == '4' ? "7" + StrMid(g.HostTxnCode, 2, 1 << 20) : g.HostTxnCode);
        } else {
            HostSection next = HostSection::Exit;
            if (NumberAnswer(g, s, next)) return next;
        }
    }
    if (const HostSection hooked = ProcessorHooks(g, s); hooked != HostSection::Exit) return hooked;
    if (RecordAnswer(g, s)) return HostSection::Checks;
    a.MessageText.clear();
    s.returnLetter = 'Q';
    if (p == 'Q' && StrMid(CurrentReply(g), 2, 1) == "1" && s.repeat == 0) {
        s.outcome = 1;
        s.queuedModule = 'B';
        return HostSection::Exit;
    }
    return HostSection::NextStep;
}

}  // namespace zov
