#include "program/batch_steps.h"

#include <memory>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "config/training_modes.h"
#include "entry/auto_settle.h"
#include "entry/transaction_update.h"
#include "hostmsg/answer_handoff.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/classify.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/receipt.h"
#include "hostmsg/recurring_due.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/transaction_snapshots.h"
#include "program/batch_steps_parts.h"
#include "program/capture_list.h"
#include "program/capture_request.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/request_file_layout.h"
#include "record/status.h"
#include "review/batch_listing.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {

BatchStepsState& BatchSteps() {
    auto& g = G();
    if (!g.BatchStepsModule) g.BatchStepsModule = std::make_shared<BatchStepsState>();
    return *g.BatchStepsModule;
}

namespace {

using batch_steps::AppendRecordDurably;
using batch_steps::AppendToWorkFile;
using batch_steps::CloseInput;
using batch_steps::EmptyFile;
using batch_steps::FinishInstalment;
using batch_steps::InstalmentResultName;
using batch_steps::InstalmentToSale;
using batch_steps::LaterRecordsFile;
using batch_steps::OpenInput;
using batch_steps::ReadInputRecord;
using batch_steps::Recovery;
using batch_steps::RecoveryCheck;
using batch_steps::SaveSnapshot;
using batch_steps::WriteInstalmentResult;

// Where a step goes on inside the routine; Exit leaves with BatchStepText chained.
enum class Next {
    Exit,
    Classify,
    ReadRecord,
    NextRecord,
    End,
    EndOfReading,
    Finish,
    OpenInput,
    CloseNext,
    CloseAnswer
};

bool InList(const Str& list, const Str& code) { return !code.empty() && StrFind(list, code) > 0; }

// The main program's request-file switch and its second run switch.
bool AnySwitch() {
    auto& g = G();
    return g.HostModeFlag != 0 || g.HostModeFlag2 != 0;
}

bool BatchClose(const BatchStepsState& s) { return s.BatchCloseKind != 0; }

// The payment control reads its answer from the start of the answer file: its requests are
// answered with the answer line alone, whatever form the station's answers take.
void Deliver(const BatchStepsState& s, std::int32_t& code, std::int32_t& flag) {
    auto& g = G();
    const std::int32_t kind = g.ExchangeKind;
    if (s.PaymentControlRequest != 0 && kind != 9 && kind < 3) g.ExchangeKind = -1;
    DeliverAnswer(code, flag);
    g.ExchangeKind = kind;
}

// The host's answer as the clerk sees it while the screen is up.
void ShowAnswerLine(const BatchStepsState& s) {
    auto& g = G();
    if (g.CardHasHost == 0 || g.EntryScreenFlag == 0) return;
    Str text, extra;
    std::int32_t result = s.RecordOutcome;
    InterpretHostResponse(text, result, extra);
    if (s.RecordOutcome != 0) text = MsgText(kMsgBatchApproved) + g.ColonText + text;
    Str line = StrLeft(MsgText(kMsgBatchAnswerLabel) + g.ColonText + text, 60);
    DrawFramedLine(g.FrameColour, line, 2, 0);
}

// A receipt for an approved card record when the run asks for receipts.
void RecordReceipt(const BatchStepsState& s) {
    auto& g = G();
    if (StrLeft(g.WorkString, 1) == "P" || s.RecordOutcome == 0 || g.FormKindG != 0 ||
        s.ReceiptSwitch == 0 || g.FormKind <= 0)
        return;
    Str total = g.AmountFieldIndex >= 0 && g.AmountFieldIndex < 21
                    ? g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]
                    : Str();
    Str second, kind = "P";
    BuildReceipt(total, second, kind);
}

// The answer of a record, as the host's or an error's, handed back; then the next record.
Next FinishRecord(BatchStepsState& s) {
    auto& g = G();
    ShowAnswerLine(s);
    const bool logged = g.AuxDeviceMode != 1 && !BatchClose(s) && !AnySwitch() &&
                        (g.SwitchGPos == 0 || s.BatchRunBa != 0 || s.BatchRunBc != 0);
    if (s.InstallmentRun != 0) {
        if (!FinishInstalment(s, logged)) return Next::End;
    } else if (logged && !AppendToWorkFile(s)) {
        return Next::End;
    }
    if (s.ReplayRun == 0) {
        std::int32_t code = s.RecordOutcome, flag = s.TotalsRun;
        Deliver(s, code, flag);
        RecordReceipt(s);
    }
    g.ExtensionValue5.clear();
    if (s.SingleRecordRun != 0 && !BatchClose(s)) return Next::EndOfReading;
    if (s.ReplayRun != 0 && (g.CardHasHost == 0 || s.RecordOutcome == 0)) {
        ShowIfMessagesOn(MsgText(kMsgBatchNoReply) + g.SpaceText +
                         StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
        return Next::End;
    }
    return Next::NextRecord;
}

Next RoundTrip(BatchStepsState& s, const Str& letter) {
    if (letter.empty()) return Next::ReadRecord;
    s.BatchStepText = "A" + letter + "TA";
    return Next::Exit;
}

// A record ended by a check: "Y" for the texts that count as accepted, "N" for the others.
Next ErrorAnswer(BatchStepsState& s, std::int32_t number) {
    auto& g = G();
    s.StepNumber = number;
    const bool yes = number == kMsgBatchSignatureOk || number == kMsgBatchOk;
    s.RecordOutcome = yes ? -1 : 0;
    g.HostApproved = s.RecordOutcome;
    g.ExtensionValue3 = MsgText(number);
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    SetTxnDateTime();
    // Finished here, the hand-over puts the verdict letter in front; the round trip carries it.
    if (g.QueuedRecordCount == 0) {
        g.AnswerText = g.ExtensionValue3;
        return FinishRecord(s);
    }
    g.AnswerText = Str(yes ? "Y" : "N") + g.ExtensionValue3;
    return RoundTrip(s, "B");
}

// The chain that follows the run.
void NextCodes(BatchStepsState& s) {
    auto& g = G();
    const Str request = StrLeft(s.BatchRequestCode, 2);
    if ((request == "IA" || request == "SA") && g.CardHasHost != 0) {
        s.BatchStepText += "S ";
    } else if ((g.SwitchGPos != 0 && g.SwitchGPos != 4)) {
        s.BatchStepText += "U ";
    } else if (g.AuxDeviceMode == 1 || g.HostModeFlag2 != 0) {
    } else {
        if (g.DrawingFlag < 0) g.DrawingFlag = -g.DrawingFlag;
        if (g.DrawingFlag < 1) g.ModeLetter = g.SavedModeLetter;
        if (g.ProgramChain != "m ") {
            // The close as a whole, not the verdict of the last line of its list.
            if (s.BatchCloseKind == 1 && s.CloseAccepted != 0) {
                // An accepted "BA" close goes on with the list of what is left open.
                g.WorkString = "BO";
                std::int32_t mode = kFormByCode;
                EntryFormRun(mode);
                s.BatchStepText += "1B";
            } else {
                s.BatchStepText += "1T";
            }
        }
    }
}

// A request file that stays in the directory is taken again at the next pass, and its sender
// waits for an answer that never comes: a request the run could not answer is refused in an
// answer line alone (the form every sender reads), and every request file of a finished run is
// retired.
void RetireAnsweredRequest(BatchStepsState& s) {
    auto& g = G();
    CloseInput(s);
    if (!g.AnswerFileName.empty() && FileExists(g.AnswerFileName) == 0) {
        g.AnswerText = g.ExtensionValue3 = MsgText(kMsgBatchInvalid);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        g.HostApproved = 0;
        std::int32_t code = 0, flag = 0;
        s.PaymentControlRequest = -1;
        Deliver(s, code, flag);
    }
    s.PaymentControlRequest = 0;
    std::int32_t retire = s.RequestFileRun;
    RetireRequestFile(retire);
    s.RequestFileRun = retire;
}

Next EndOfRun(BatchStepsState& s, bool abortAnswer) {
    auto& g = G();
    if (abortAnswer && s.RequestFileRun != 0) {
        g.ExtensionValue3 = "ABORT";
        g.ExtensionValue3Length = 5;
        std::int32_t code = s.RecordOutcome, flag = s.TotalsRun;
        Deliver(s, code, flag);
    }
    CloseInput(s);
    if (s.BatchOutputFile != 0) FileClose(s.BatchOutputFile);
    s.BatchOutputFile = 0;
    std::int32_t retire = s.RequestFileRun;
    RetireRequestFile(retire);
    g.StepChainFlag = s.KeptStepChainFlag;
    if (s.ReplayRun != 0) g.ModeLetter = g.SavedModeLetter;
    if (g.EntryScreenFlag != 0) {
        Str blank;
        DrawFramedLine(0, blank, 0, 0);
    }
    NextCodes(s);
    return Next::Exit;
}

// Step TZ: the answer of a host session that carried a file.
Next StepTZ(BatchStepsState& s) {
    auto& g = G();
    const Str valid = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    s.RecordOutcome = valid == "OK" ? 1 : 2;
    g.AnswerText = valid;
    ShowIfMessagesOn(valid);
    SetTxnDateTime();
    std::int32_t code = s.RecordOutcome, flag = s.TotalsRun;
    Deliver(s, code, flag);
    return Next::EndOfReading;
}

// Step TX: the answer of the host session of a "BA" or "Bb" close, which received the host's
// capture list; an accepted one walks the closed copy against that list.
Next StepTX(BatchStepsState& s) {
    auto& g = G();
    const Str valid = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    const bool accepted = StrLeft(valid, 2) == "OK";
    s.RecordOutcome = accepted ? 1 : 2;
    g.HostApproved = accepted ? -1 : 0;
    g.AnswerText = valid;
    SetTxnDateTime();
    g.CurrentAnswerFile = g.AnswerFileName.empty() ? g.FileDirectory : g.AnswerFileName;
    {
        std::int32_t code = g.HostApproved, flag = s.TotalsRun;
        Deliver(s, code, flag);
    }
    if (!accepted || valid == MsgText(kMsgBatchNothingReceived)) {
        g.CardHasHost = 0;
        g.HostApproved = 0;
        s.RecordOutcome = 0;
        ShowIfMessagesOn(valid);
        return Next::Finish;
    }
    s.CloseAccepted = -1;
    g.WorkString = s.BatchSetupLetterRun != 0 ? "C4" : s.BatchCloseKind == 1 ? "C1" : "C6";
    for (auto& f : g.FieldValueArray) f.clear();
    g.CurrentAnswerFile = s.BatchListFile2;
    s.BatchListFile = g.InstallPrefix + "RCV";
    // The capture list's records are the run's processor's.
    g.CurrentProcessorCode = g.BatchProcessorCode;
    g.ListProcessorCode = g.BatchProcessorCode;
    g.ModeLetter = g.SavedModeLetter;
    return Next::OpenInput;
}

// The checks of a record before it is sent, then the route by which it goes.
Next CheckAndSend(BatchStepsState& s) {
    auto& g = G();
    const Str code = g.WorkString;
    const Str upper = StrUpper(code);
    if (s.BatchOutputKind == 0 && (upper == "ST" || code == "SF" || code == "SX")) {
        if (g.QueuedRecordCount != 0) return ErrorAnswer(s, kMsgBatchNoReply);
        std::int32_t value = s.BatchRecordCounter;
        PrepareRecordRequest(value, s.PerRecordFlag);
        g.MessagesOff = -1;
        s.BatchStepText = "S TS";
        return Next::Exit;
    }
    const std::int32_t group = g.FormKind;
    if (code == "TU" || code == "TS" || group == 5 || group == 7 || group == 8) {
        std::int32_t value = s.BatchRecordCounter;
        PrepareRecordRequest(value, s.PerRecordFlag);
        if (g.AccountFieldIndex >= 0) {
            Str account = g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)];
            AccountNumberCheck(account);
        }
        std::int32_t applied = -1;
        if (!(group == 8 && s.BatchSetupLetterRun != 0))
            TransactionFileUpdate(applied, g.WorkString);
        g.ExtensionValue5.clear();
        if (applied != 0 && (group == 5 || group == 7 || group == 8 || g.UpdateKind != 0)) {
            // goes on as a normal record
        } else {
            g.ExtensionValue4 = "T";
            if (applied == 0) return ErrorAnswer(s, kMsgBatchNotFound);
            return ErrorAnswer(s, code == "TS" ? kMsgBatchSignatureOk : kMsgBatchOk);
        }
    }

    if (s.InstallmentRun != 0) {
        s.RecordOutcome = 0;
        std::int32_t due = 0;
        RecurringPaymentDue(7, due);
        if (due == 0) {
            if (!AppendToWorkFile(s) || !WriteInstalmentResult(s)) return Next::End;
            return Next::ReadRecord;
        }
        InstalmentToSale(s);
    }
    g.ExtensionValue4.clear();
    {
        std::int32_t value = s.BatchRecordCounter;
        PrepareRecordRequest(value, s.PerRecordFlag);
    }
    if (s.DateLimitFlag != 0) {
        // A record's date is its own date field (the stamp it got when read is today's for
        // every record); one dated after the limit waits in the group file for a later run.
        const Str date = FieldByCode("cMD", "");
        if (!date.empty() && DateToKey(date) > s.DateLimit) {
            // On the disk before the work file says the record is done.
            if (!AppendRecordDurably(LaterRecordsFile()) || !AppendToWorkFile(s)) return Next::End;
            return Next::ReadRecord;
        }
    }
    if (s.RequestFileRun != 0) s.PaymentControlRequest = PaymentControlRequestToLayout() ? -1 : 0;

    const std::size_t amountAt = static_cast<std::size_t>(g.AmountFieldIndex);
    const bool hasAmount = g.AmountFieldIndex >= 0 && amountAt < g.FieldValueArray.size();
    if (s.ReplayRun != 0) {
        // Of the stored answers only an approved "G1" below the replay limit goes again, as the
        // run's own request carrying the approval code; the others are only logged.
        std::int32_t outcome = 0;
        ClassifyHostResponse(outcome);
        s.RecordOutcome = outcome;
        const Str cents = hasAmount ? AmountToCents(g.FieldValueArray[amountAt]) : Str("0");
        if (code != "G1" || outcome == 0 || StrCompareNum(cents, g.ReplayAmountLimit) >= 0) {
            if (!AppendToWorkFile(s)) return Next::End;
            return Next::ReadRecord;
        }
        s.RecordOutcome = 0;
        g.FieldValueArray[6] = StrRight(StrLeft(g.ExtensionValue3, g.ExtensionValue3Length), 6);
        g.ExtensionValue3.clear();
        g.ExtensionValue3Length = 0;
        g.AnswerText.clear();
        g.WorkString = s.BatchRequestCode;
    }
    if (s.BatchSetupLetterRun != 0) {
        // The record goes into the transfer file; the run's log keeps it.
        if (!AppendToWorkFile(s)) return Next::End;
        s.BatchStepText = "L1TN";
        return Next::Exit;
    }
    if ((s.BatchRunBa != 0 || s.HandOverRun != 0) && hasAmount && g.AccountFieldIndex >= 0) {
        // A card of the capture host is not sent: it goes into the close's capture requests.
        Str account = g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)];
        AccountNumberCheck(account);
        const char letter = static_cast<char>(g.AuthProcessorLetters[3]);
        if (g.CardTypeSlot == 3 && (letter == '9' || letter == 'A') &&
            (g.FormKind == 1 || g.FormKind == 2)) {
            Str work = s.BatchWorkFile, amount = AmountToCents(g.FieldValueArray[amountAt]);
            ++s.CloseRecords;
            WriteCrqLine(work, amount, s.CloseRecords);
            return Next::ReadRecord;
        }
    }
    if (StrLen(code) > 3 || code.empty()) return ErrorAnswer(s, kMsgBatchInvalid);
    if (InList("CDG", StrLeft(code, 1))) {
        if (g.ExpiryFieldIndex >= 0) {
            Str& expiry = g.FieldValueArray[static_cast<std::size_t>(g.ExpiryFieldIndex)];
            const std::int32_t result = ExpiryCheck(expiry, 0, group == 8 ? 0 : -1);
            if (result != 0) return ErrorAnswer(s, result);
        }
        if (g.AccountFieldIndex >= 0) {
            Str& account = g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)];
            account = StrRTrim(StrLTrim(account));
            Str checked = account;
            AccountNumberCheck(checked);
            if (g.CardTypeName.empty()) return ErrorAnswer(s, kMsgBatchNoHost);
        }
        if (hasAmount) {
            const Str amount = g.FieldValueArray[amountAt];
            const Str cents = AmountToCents(amount);
            const bool negative = StrFind(amount, "-") > 0;
            const bool zero = StrValInt(cents) == 0;
            if (negative || (zero && g.ThirdAmountFieldIndex == -1 && g.PadFieldEntry == 0 &&
                             !InList("C4 C6 CO", code)))
                return ErrorAnswer(s, kMsgBatchInvalid);
            const Str limit = FormatSetting(26);
            if (!limit.empty() && StrValInt(cents) >= StrValInt(AmountToCents(limit)))
                return ErrorAnswer(s, kMsgBatchTooLarge);
        }
    }

    const bool classTwo =
        !InList("CDG", StrLeft(code, 1)) || (s.KeptStepChainFlag == -1 && s.TotalsRun == 0 &&
                                             g.QueuedRecordCount == 0 && g.AuxDeviceMode != 1);
    s.BatchStepText = (classTwo ? Str("2") : Str("A")) + " TA";
    return Next::Exit;
}

// One step of a "BA" or "Bb" close: the own record in hand (none at the end of the input) is
// walked against the next line of the host's capture list. A stop of 0 finishes the record
// taken as a host answer; any other ends the input.
Next BatchCloseRecord(BatchStepsState& s) {
    auto& g = G();
    std::int32_t stop = 0, request = g.BatchRequest, totals = s.TotalsRun,
                 fileRun = s.RequestFileRun;
    CaptureListStep(s.BatchWorkFile, s.BatchListFile, s.BatchCloseKind, s.CloseHeading,
                    s.RecordOutcome, s.BatchSetupLetterRun, request, s.BatchInputFile, fileRun,
                    totals, s.CloseHeadingCount, stop);
    if (stop != 0) {
        s.BatchFileStatus = -1;
        return Next::NextRecord;
    }
    g.HostApproved = s.RecordOutcome != 0 ? -1 : 0;
    return FinishRecord(s);
}

// Record dispatch of a record just read.
Next DispatchRecord(BatchStepsState& s) {
    auto& g = G();
    const Str code = g.WorkString;
    if (StrLeft(code, 1) == "P") {
        std::int32_t extension = -1;
        FileAppendRecord(s.StoredAnswerFile, extension);
        return FinishRecord(s);
    }
    if (StrMid(code, 2, 1) == "~") {
        g.CardTypeSlot = 3 + StrFind("CDG", StrLeft(code, 1));
        s.BatchStepText = "CSTP";
        return Next::Exit;
    }
    std::int32_t cursor = 12;
    const Str codes = "|" + StrStore2x2x13(1, cursor, 0);
    if (code.empty() || StrFind(codes, "|" + code + "|") == 0)
        return ErrorAnswer(s, kMsgBatchInvalid);
    SetTxnDateTime();
    g.ExtensionValue4 = "X";
    g.ExtensionValue5.clear();
    if (BatchClose(s)) return BatchCloseRecord(s);
    auto answerOk = [&] {
        g.AnswerText = g.ExtensionValue3 = "OK";
        g.ExtensionValue3Length = 2;
        g.HostApproved = -1;
        s.RecordOutcome = 1;
        std::int32_t outcome = 1, flag = s.TotalsRun;
        Deliver(s, outcome, flag);
        return Next::NextRecord;
    };
    if (code == "BB") {
        s.KeptStepChainFlag = g.FieldValueArray[0] == g.YesLetter ? -1 : 0;
        return answerOk();
    }
    if (code == "TR") {
        s.BatchStepText = "XYTZ";
        return Next::Exit;
    }
    if (code == "BT" || code == "IT" || code == "Bt") {
        if (s.TotalsRun != 0) return ErrorAnswer(s, kMsgBatchInvalid);
        // The totals phase: the group (or instalment) file is run with this record as request.
        s.TotalsRun = 1;
        SaveSnapshot(kSaveSnapshot);
        CloseInput(s);
        return Next::OpenInput;
    }
    if (InList("BA Ba Bb Bc GS", code)) {
        CloseInput(s);
        return Next::Classify;
    }
    // A report or listing record of a run that nobody watches is listed, not sent.
    if ((StrFind("BCDGKSTU", StrLeft(code, 1)) == 0 || InList("SP BO BR BD Bd", code)) &&
        (g.SwitchGPos != 0 || AnySwitch() || g.AuxDeviceMode == 1)) {
        Str selection;
        BatchListing(selection);
        return answerOk();
    }
    if (s.ReplayRun == 0) {
        g.ExtensionValue3.clear();
        g.ExtensionValue3Length = 0;
        g.AnswerText.clear();
    }
    return CheckAndSend(s);
}

Next ReadNextRecord(BatchStepsState& s) {
    auto& g = G();
    for (;;) {
        const bool atEnd = s.BatchInputFile == 0 || FileEof(s.BatchInputFile) != 0;
        if (g.CardHasHost == 0 || (!BatchClose(s) && atEnd)) {
            s.BatchFileStatus = -1;
            return Next::NextRecord;
        }
        if (atEnd) {
            // The rest of the host's list: no own record is in hand (the last one was taken).
            g.WorkString.clear();
            for (auto& f : g.FieldValueArray) f.clear();
            return BatchCloseRecord(s);
        }
        g.WorkString.clear();
        g.ExtensionValue4.clear();
        s.PerRecordFlag = 0;
        s.PaymentControlRequest = 0;
        ++s.BatchRecordCounter;
        ReadInputRecord(s);
        Str line = g.WorkString;
        for (std::size_t i = 0; i <= 20; ++i) line += g.BarText + g.FieldValueArray[i];
        ShowStatus(line);
        if (g.WorkString.empty()) continue;
        s.LastRecordFlag = FileEof(s.BatchInputFile) != 0 ? -1 : 0;
        return DispatchRecord(s);
    }
}

// Step TN from its start: the pending-answer queue, then the end of input or the next record.
Next StepTN(BatchStepsState& s) {
    auto& g = G();
    if (g.QueuedRecordCount != 0 && !AnySwitch()) {
        Str key;
        std::int32_t mode = kQueuePoll;
        TransactionSaveQueue(key, mode);
        if (mode == kPollEmpty) {
            g.QueuedRecordCount = 0;
        } else if (mode == kPollSend) {
            return RoundTrip(s, "T");
        } else if (!key.empty()) {
            --g.QueuedRecordCount;
            return RoundTrip(s, "A");
        } else if (s.BatchFileStatus != 0) {
            return RoundTrip(s, "R");
        }
    }
    if (s.BatchFileStatus != 0) {
        CloseInput(s);
        Str none, line;
        std::int32_t status = 0;
        FileReadNextLine(none, status, line);
        if (s.BatchSetupLetterRun != 0 && !BatchClose(s)) {
            s.BatchStepText = "L2TY";
            return Next::Exit;
        }
        return Next::CloseNext;
    }
    return Next::ReadRecord;
}

// Step TM: a "Ba" or "Bc" close after its last record: the capture requests go to the host, or,
// with none, the close is answered "OK" here.
Next StepTM(BatchStepsState& s) {
    auto& g = G();
    if (s.BatchRunBa == 0 && s.BatchRunBc == 0 && s.HandOverRun == 0) return Next::EndOfReading;
    Str none, line;
    std::int32_t status = 0;
    FileReadNextLine(none, status, line);
    if ((s.TotalsRun != 0 && s.HandOverRun == 0) || s.CloseRecords == 0 || s.BatchRunBc != 0) {
        g.ExtensionValue3 = "OK";
        g.ExtensionValue3Length = 2;
        g.HostApproved = -1;
        s.CloseUploaded = 0;
        return Next::CloseAnswer;
    }
    if (s.BatchRunBa != 0) {
        Str name = g.FieldSeparatorText;
        LoadSetFile(name);
    }
    s.CloseUploaded = -1;
    s.BatchStepText = "XSTY";
    return Next::Exit;
}

// Step TY: the answer of a close.
Next StepTY(BatchStepsState& s) {
    auto& g = G();
    Str valid = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    // The upload (of the capture requests, or of the batch file to its host) says by its answer
    // whether the host took it; the approval of the last record sent before it says nothing
    // about that.
    if (s.CloseUploaded != 0 || s.BatchSetupLetterRun != 0)
        g.HostApproved = StrLeft(valid, 2) == "OK" ? -1 : 0;
    s.CloseUploaded = 0;
    s.RecordOutcome = g.HostApproved;
    if (s.BatchRunBa != 0) {
        g.WorkString = "Ba";
        for (auto& f : g.FieldValueArray) f.clear();
        SetTxnDateTime();
        g.CurrentAnswerFile = g.AnswerFileName.empty() ? g.FileDirectory : g.AnswerFileName;
        g.AnswerText = valid;
        std::int32_t code = s.RecordOutcome, flag = s.TotalsRun;
        Deliver(s, code, flag);
    }
    if (valid == "OK") valid = MsgText(kMsgBatchClosed);
    if (s.RecordOutcome == 0 && s.BatchSetupLetterRun != 0) g.CardHasHost = 0;
    if (s.RecordOutcome != 0) {
        std::int32_t status = 0;
        RenameFileReplace(s.BatchWorkFile, g.InstallPrefix + MsgText(kMsgBatchClosedWork), status);
        if (status != 0) return EndOfRun(s, false);
        g.ModeLetter = g.SavedModeLetter;
        if (g.CardHasHost != 0 && s.ImmediateFlag != 0) {
            if (!s.BatchInputName.empty())
                RenameFileReplace(g.InboundFileName, s.BatchInputName, status);
            if (status != 0) return EndOfRun(s, false);
            g.WorkString = "Bb";
            return Next::Classify;
        }
    }
    ShowIfMessagesOn(valid);
    return Next::EndOfReading;
}

// Step TL: the input of the run, its recovery check and its answer file.
Next StepTL(BatchStepsState& s) {
    auto& g = G();
    s.BatchRequestCode = g.WorkString;
    s.ReceiptSwitch = FieldByCode("TAG", g.NoLetter) == g.YesLetter ? -1 : 0;
    s.BatchOutputKind = 0;
    s.DateLimitFlag = 0;
    s.InstallmentRun = StrLeft(g.WorkString, 1) == "I" ? -1 : 0;
    bool requestInput = false;
    if (s.InstallmentRun != 0) {
        s.InputName = g.DataFileBase + "Y." + MsgText(kMsgBatchInstalments);
    } else if (BatchClose(s)) {
        s.InputName = g.InstallPrefix + MsgText(kMsgBatchClosedWork);
    } else if (s.BatchRunBa != 0 || s.BatchRunBc != 0 || s.HandOverRun != 0) {
        s.InputName = s.BatchListFile;
    } else if (s.ReplayRun != 0) {
        s.InputName = g.DataFileBase + "G" + g.ExtensionSep + "000";
        s.StoredAnswerFile = s.InputName;
    } else if (s.TotalsRun == 0 && (g.SwitchGPos != 0 || AnySwitch()) && !g.RequestPath.empty()) {
        s.InputName = g.RequestPath;
        s.RequestFileRun = -1;
        requestInput = true;
    } else {
        s.InputName = FieldByCode("FIL", g.InboundFileName);
        const std::int32_t point = StrFind(s.InputName, g.ExtensionSep);
        s.BatchInputName = (point > 0 ? StrLeft(s.InputName, point - 1) : s.InputName) + ".BXX";
        if (StrLeft(s.BatchRequestCode, 2) == "Bt") {
            Str today;
            RtDateText(today);
            s.DateLimit = DateToKey(FieldByCode("cMD", today));
            s.DateLimitFlag = -1;
        }
    }
    OpenInput(s);

    const bool plain = !BatchClose(s) && s.BatchRunBa == 0 && s.BatchRunBc == 0 &&
                       s.HandOverRun == 0 && s.BatchSetupLetterRun == 0;
    if (plain && requestInput && AnySwitch() && s.BatchFileStatus == 0) {
        // Unattended, the request file is read under its hold name, out of the way of the
        // pick-up of new request files.
        CloseInput(s);
        const Str hold = StrLeft(s.InputName, StrLen(s.InputName) - 3) + "HLD";
        if (StrLen(s.InputName) <= 3 || !FileReplace(s.InputName, hold)) return Next::Exit;
        s.InputName = g.RequestPath = hold;
        OpenInput(s);
    }
    // A totals phase goes on in the run that started it: its work file is that run's log.
    Recovery recovery = Recovery::Fresh;
    if (plain && s.TotalsRun != 1 && s.BatchFileStatus == 0) recovery = RecoveryCheck(s);
    if (recovery == Recovery::Stop) return EndOfRun(s, false);
    if (s.HandOverRun != 0 || s.BatchRunBa != 0) {
        if (s.BatchInputFile == 0 || FileEof(s.BatchInputFile) != 0) {
            g.ModeLetter = g.SavedModeLetter;
            return Next::Finish;
        }
        // The close's log starts as the last closed copy; its capture requests start empty.
        CopyScratchFileTo(s.BatchWorkFile);
        EmptyFile("-" + StrLTrim(StrFromInt(kMsgBatchCaptureRequests)));
    }
    // A run that starts afresh holds no later records yet; a resumed one keeps those it held.
    if (s.DateLimitFlag != 0 && recovery != Recovery::Resumed) EmptyFile(LaterRecordsFile());
    if (s.InstallmentRun != 0) {
        // A run that starts afresh starts an empty result file: what an earlier run left there
        // would otherwise come back twice in the instalment file.
        Str tri = InstalmentResultName();
        std::int32_t mode = recovery == Recovery::Resumed ? kOpenAppend : kOpenWrite, status = 0;
        s.BatchOutputFile = 0;
        FileOpen(tri, mode, s.BatchOutputFile, status);
        if (status == 0)
            RestrictFileToOwner(NumberedFilePath(s.BatchOutputFile));
        else
            s.BatchOutputFile = 0;
    }

    if (s.RequestFileRun == 0) g.CurrentAnswerFile.clear();
    if (s.ReplayRun == 0 && g.AuxDeviceMode != 1) {
        if (s.InstallmentRun != 0)
            g.CurrentAnswerFile = g.DataFileBase + "Y." + MsgText(kMsgBatchInstalmentAnswers);
        else if (s.HandOverRun != 0 || s.BatchRunBa != 0 || s.BatchRunBc != 0 || BatchClose(s))
            g.CurrentAnswerFile = s.BatchListFile2;
        else if (g.SwitchGPos != 0 && g.SwitchGPos != 2)
            g.CurrentAnswerFile = g.FileDirectory;
        else
            g.CurrentAnswerFile = FieldByCode("FIl", g.CurrentAnswerFile);
    }
    g.FieldValueArray[21].clear();
    g.FieldValueArray[22].clear();
    g.CardHasHost = -1;
    g.ExpiryFieldIndex = -1;
    const bool opened = s.BatchFileStatus == 0 || (s.BatchInputFile != 0);
    s.BatchFileStatus = opened && s.BatchInputFile != 0 ? FileEof(s.BatchInputFile) : -1;
    g.StepChainFlag = -1;
    if (s.SingleRecordRun != 0 && !BatchClose(s)) return DispatchRecord(s);
    return Next::ReadRecord;
}

// Step TA: the answer of a record that was sent.
Next StepTA(BatchStepsState& s) {
    auto& g = G();
    if (g.ExtensionValue3Length == 0 && g.QueuedRecordCount != 0) {
        if (g.CardHasHost == 0) s.BatchFileStatus = -1;
        return Next::NextRecord;
    }
    std::int32_t special = 0;
    CheckSpecialReply(special);
    if (g.CardHasHost != 0 && special == 0 && s.RequestFileRun != 0) {
        // Nobody reads the reply of a request file on a screen: its approval is taken here.
        Str text, extra;
        std::int32_t approval = -2;
        InterpretHostResponse(text, approval, extra);
    }
    if (g.CardHasHost != 0 && special == 0) {
        s.RecordOutcome = g.HostApproved;
    } else if (g.AuxDeviceMode != 1 && g.SwitchGPos == 0 && !AnySwitch() &&
               g.QueuedRecordCount == 0) {
        g.StepChainFlag = s.KeptStepChainFlag;
        const Str valid = g.ExtensionValue3Length > 0
                              ? StrLeft(g.ExtensionValue3, g.ExtensionValue3Length)
                              : MsgText(kMsgBatchWorkChanged);
        ShowMessage(valid, -1, 1);
        return EndOfRun(s, true);
    } else {
        g.CardHasHost = -1;
        s.RecordOutcome = g.HostApproved;
    }
    return FinishRecord(s);
}

Next StepTT(BatchStepsState& s) {
    auto& g = G();
    if ((g.SwitchGPos != 0 && s.TotalsRun != 0) || (s.ReplayRun != 0 && s.RequestFileRun != 0) ||
        s.TotalsRun == 1) {
        SaveSnapshot(kRestoreAndFree);
        g.AnswerText = g.ExtensionValue3 = MsgText(kMsgBatchTotalsDone);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        s.RecordOutcome = 1;
        std::int32_t code = 1, flag = 0;
        Deliver(s, code, flag);
    }
    if (!(g.SwitchGPos != 0 || g.CardHasHost != 0 || g.AuxDeviceMode == 1 || AnySwitch())) {
        if (s.TotalsRun == 1) s.TotalsRun = 0;
        return EndOfRun(s, false);
    }
    g.StepChainFlag = s.KeptStepChainFlag;
    if (AnySwitch()) {
        std::int32_t retire = s.RequestFileRun;
        RetireRequestFile(retire);
    } else {
        if (g.AuxDeviceMode == 0 || g.AuxDeviceMode >= 4) {
            CloseInput(s);
            if (s.BatchOutputFile != 0) FileSyncClose(s.BatchOutputFile);
            DeleteFileRetry(s.BatchWorkFile);
        }
        if (s.RequestFileRun != 0) RetireAnsweredRequest(s);
    }
    if (s.InstallmentRun != 0) {
        if (s.BatchOutputFile != 0) FileSyncClose(s.BatchOutputFile);
        if (!FileReplace(InstalmentResultName(),
                         g.DataFileBase + "Y." + MsgText(kMsgBatchInstalments)))
            return EndOfRun(s, false);
    } else if (s.ReplayRun != 0) {
        std::int32_t mode = -1;
        Str stored = s.StoredAnswerFile;
        ApplyStoredAnswers(mode, stored);
    }
    const Str request = StrLeft(s.BatchRequestCode, 2);
    if (g.AuxDeviceMode != 1 && (!AnySwitch() || s.TotalsRun == 1) && s.HandOverRun == 0 &&
        s.BatchRunBa == 0 && s.BatchRunBc == 0 && !BatchClose(s) && s.InstallmentRun == 0 &&
        s.ReplayRun == 0) {
        Str name = g.FieldSeparatorText;
        LoadSetFile(name);
        SetDataFileNames();
        if ((request == "SA" || request == "TR") && !s.BatchInputName.empty() &&
            FileExists(g.InboundFileName) != 0) {
            if (!FileReplace(g.InboundFileName, s.BatchInputName)) return EndOfRun(s, false);
        }
        if (s.DateLimitFlag != 0) {
            // The held records take the place of the file they were read from (the group file
            // unless "FIL" named another).
            std::int32_t status = 0;
            RenameFileReplace(LaterRecordsFile(), s.InputName, status);
            if (status != 0) return EndOfRun(s, false);
        }
    }
    if (g.EntryScreenFlag != 0) {
        Str blank;
        DrawFramedLine(0, blank, 2, 0);
    }
    g.ModeLetter = g.SavedModeLetter;
    if (s.TotalsRun != 1 && s.HandOverRun == 0) ShowMessageNum(kMsgBatchCompleted, 0, 0);
    if (s.TotalsRun == 1) {
        s.TotalsRun = 0;
        return EndOfRun(s, false);
    }
    NextCodes(s);
    return Next::Exit;
}

Next StepTE(BatchStepsState& s) {
    auto& g = G();
    CloseInput(s);
    if (s.BatchOutputFile != 0) FileSyncClose(s.BatchOutputFile);
    s.BatchOutputFile = s.InstallmentRun != 0 ? s.BatchOutputFile : 0;
    if (BatchClose(s)) {
        // The own records the host did not hold stay for the next close; the list is kept.
        std::int32_t status = 0;
        RenameFileReplace(s.BatchWorkFile, g.InstallPrefix + MsgText(kMsgBatchClosedWork), status);
        if (status == 0 && FileExists(s.BatchListFile) != 0)
            RenameFileReplace(s.BatchListFile, g.InstallPrefix + "RCO", status);
        if (status != 0) return EndOfRun(s, false);
    }
    const Str request = StrLeft(s.BatchRequestCode, 2);
    if ((BatchClose(s) || s.BatchRunBa != 0 || s.BatchRunBc != 0 || g.HostModeFlag2 == 0) &&
        request != "IA" && request != "SA" && g.QueuedRecordCount == 0 && g.AuxDeviceMode != 1) {
        s.BatchStepText = "CETT";
        return Next::Exit;
    }
    return Next::Finish;
}

// The first entry of a run: the request record says what kind of run it is.
Next FirstEntry(BatchStepsState& s) {
    auto& g = G();
    g.BatchRequest = InList("Ba Bb Bc SX", g.WorkString) ? -1 : 0;
    if (g.QueuedRecordCount == 0) {
        SaveSnapshot(kSaveSnapshot);
        s.RequestFileRun = 0;
        s.BatchWorkFile = g.FileDirectory + MsgText(kMsgBatchWork);
        s.KeptStepChainFlag = g.StepChainFlag;
        s.ImmediateFlag = FieldByCode("IMM", "").empty() ? 0 : -1;
        s.BatchInputName.clear();
        s.HandOverRun = 0;
        s.SingleRecordRun =
            (g.RequestPath.empty() && g.SwitchGPos != 0 && g.SwitchGPos < 2) || g.AuxDeviceMode == 1
                ? -1
                : 0;
    }
    return Next::Classify;
}

// The classification of the request record in RecordLine.
Next Classify(BatchStepsState& s) {
    auto& g = G();
    const Str code = g.WorkString;
    if (code == "TR") {
        s.BatchStepText = "XYTZ";
        return Next::Exit;
    }
    auto flag = [&](const char* c) {
        const bool match = code == c;
        if (match) s.SingleRecordRun = 0;
        return match;
    };
    s.BatchRunBa = flag("Ba") ? -1 : 0;
    s.BatchRunBc = flag("Bc") ? -1 : 0;
    s.BatchCloseKind = flag("BA") ? 1 : flag("Bb") ? -1 : 0;
    s.ReplayRun = flag("GS") ? -1 : 0;
    s.TotalsRun = (flag("BT") || flag("IT") || flag("Bt")) ? -1 : 0;
    // A merchant whose host takes the batch as a file: the run hands its records to program
    // "L".
    s.BatchSetupLetterRun = g.ProcessorLetter1 == 'l' || g.ProcessorLetter1 == 'd' ? -1 : 0;
    if (s.BatchCloseKind != 0 || s.BatchRunBa != 0 || s.BatchRunBc != 0) {
        s.BatchWorkFile = "-549";
        EmptyFile(s.BatchWorkFile);
        s.CloseRecords = 0;
        s.CloseHeading = 0;
        s.CloseAccepted = 0;
        s.BatchListFile2 = FieldByCode("FIl", "");
        s.BatchListFile = FieldByCode("FIL", g.InboundFileName);
    }
    if (s.BatchSetupLetterRun != 0) {
        if (s.BatchCloseKind == 0) CopyScratchFileTo(s.BatchWorkFile);
        s.BatchStepText = s.BatchCloseKind != 0 ? "L4TX" : "L0TL";
        return Next::Exit;
    }
    if (s.BatchCloseKind != 0) {
        s.BatchStepText = "XRTX";
        return Next::Exit;
    }
    return Next::OpenInput;
}

}  // namespace

void BatchFileSteps() {
    auto& g = G();
    auto& s = BatchSteps();
    s.BatchStepText.clear();
    Next next;
    switch (static_cast<char>(g.ChainSubCode)) {
        case 'A':
            next = StepTA(s);
            break;
        case 'E':
            next = StepTE(s);
            break;
        case 'L':
            next = Next::OpenInput;
            break;
        case 'N':
            next = Next::NextRecord;
            break;
        case 'P':
            g.ComposeSwitchP = -1;
            next = ErrorAnswer(s, kMsgBatchOk);
            break;
        case 'S':
            g.CurrentProcessorCode = g.BatchProcessorCode;
            s.RecordOutcome = g.HostApproved;
            {
                std::int32_t code = s.RecordOutcome, flag = s.TotalsRun;
                Deliver(s, code, flag);
            }
            if (StrFind(g.ExtensionValue3, MsgText(104)) == 1) g.CardHasHost = 0;
            next = s.RecordOutcome != 0 ? Next::NextRecord : Next::End;
            break;
        case 'T':
            next = Next::Finish;
            break;
        case 'M':
            next = Next::CloseNext;
            break;
        case 'Y':
            next = Next::CloseAnswer;
            break;
        case 'X':
            next = StepTX(s);
            break;
        case 'Z':
            next = StepTZ(s);
            break;
        default:
            next = FirstEntry(s);
            break;
    }
    for (;;) {
        switch (next) {
            case Next::Exit:
                g.ProgramChain = s.BatchStepText + g.ProgramChain;
                return;
            case Next::ReadRecord:
                next = ReadNextRecord(s);
                break;
            case Next::NextRecord:
                next = StepTN(s);
                break;
            case Next::End:
                next = EndOfRun(s, true);
                break;
            case Next::EndOfReading:
                next = StepTE(s);
                break;
            case Next::Finish:
                next = StepTT(s);
                break;
            case Next::OpenInput:
                next = StepTL(s);
                break;
            case Next::Classify:
                next = Classify(s);
                break;
            case Next::CloseNext:
                next = StepTM(s);
                break;
            case Next::CloseAnswer:
                next = StepTY(s);
                break;
        }
    }
}

}  // namespace zov