// The dispatcher's run over a data file: each record read, taken or passed over, reviewed,
// processed and written back through the copy file, pass after pass, and the run's end.
#include "config/account_check.h"
#include "config/entry_form.h"
#include "devices/pin_pad_link.h"
#include "dispatch/data_file_runs.h"
#include "dispatch/dispatch_steps.h"
#include "entry/card_type_files.h"
#include "entry/field_entry.h"
#include "entry/field_letters.h"
#include "entry/transaction_entry.h"
#include "entry/transaction_match.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "review/status_listing.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"

namespace zov::dispatch {
namespace {

// An abandoned edit of a run's record: no further pass follows unless the run is closing.
void AbandonRunRecord(DispatchModuleState& s) {
    if (s.closingFlag == 0) s.runPass = 12;
}

void Context(const char* name, std::int32_t mode) {
    Str key = name;
    TransactionSaveQueue(key, mode);
}

// The run's current record goes to the copy file as it was read (a record the run leaves for
// the next one without writing it back would otherwise be missing from the new data file).
void WriteRecordAsRead() {
    EngineGlobals& g = G();
    DataFileRunState& r = RunState();
    if (r.recordPending == 0) return;
    r.recordPending = 0;
    if (r.copyFileNumber == 0) return;
    const Str code = g.WorkString;
    const Str flag = g.ExtensionValue4;
    const auto fields = g.FieldValueArray;
    g.WorkString = r.recordCode;
    for (std::size_t i = 0; i < r.fileFields.size(); ++i) g.FieldValueArray[i] = r.fileFields[i];
    std::int32_t scramble = 0, extra = r.answerFileRun;
    WriteRecord(r.copyFileNumber, extra, scramble);
    g.WorkString = code;
    g.ExtensionValue4 = flag;
    g.FieldValueArray = fields;
}

// A record the run does not take goes to the copy file through RewriteFileRecord without edits,
// whatever flags its selection left (an unclassified record counts as approved, which the review
// modes would store as changed).
void WriteRecordUntaken(DataFileRunState& r) {
    if (r.rereadRun != 0) return;
    std::int32_t write = r.copyRun != 0 && r.copyFileNumber != 0 ? -1 : 0, keep = 0, approved = 0,
                 amountFlag = 0, result = 0, deleted = 0, second = 0;
    RewriteFileRecord(write, r.copyFileNumber, r.answerFileRun, keep, approved, amountFlag, result,
                      deleted, second);
}

// The next pass of the run, or none.
bool NextPass(DispatchModuleState& s) {
    const EngineGlobals& g = G();
    const DataFileRunState& r = RunState();
    // Mode "R" reads the same file whatever the pass: it has the one.
    if (s.runPass >= 12 || r.appendRun != 0 || g.CurrentProcessorCode == 'L' ||
        g.CurrentProcessorCode == 'R' || s.closingFlag != 0)
        return false;
    if (g.CurrentProcessorCode != 'H' || r.passFlag == 0)
        s.runPass = s.runPass == 5 ? 8 : s.runPass + 1;
    s.passState = -1;
    return true;
}

// Queues the processing of the run's current record ("2 1T", "2 1H" or "2H").
void QueueRunProcessing(EngineGlobals& g, DataFileRunState& r) {
    Str command;
    std::int32_t mode = 0;
    PinPadExchange(command, mode);
    if (g.ExchangeKind == 9) {
        Queue(g, "2 1T");
    } else if (g.ProcessorLetter == "d") {
        r.autoRun = -1;
        r.listRun = -1;
        Queue(g, "2 1H");
    } else {
        Queue(g, "2H");
    }
}

}  // namespace

Step RunRecord(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    WriteRecordAsRead();
    // A reread run goes on reading the file it has open; its first pass has none yet.
    const bool firstRead =
        s.passState == 1 && r.rereadRun != 0 && s.runFileNumber == 0 && r.passOpened == 0;
    if (s.passState == -1 || firstRead) {
        if (!OpenRunPass(s.runPass, s.runFileNumber)) return Step::EndOfPass;
        s.passState = 1;
    }
    if (s.runFileNumber == 0 || FileEof(s.runFileNumber) != 0) {
        r.copyComplete = -1;
        return r.autoRun != 0 && g.CurrentProcessorCode != 'R' &&
                       r.keyBuffer.find('\x1b') == Str::npos && r.foundRecord == 0
                   ? Step::EndOfData
                   : Step::EndOfPass;
    }
    f.rounds = 0;  // a run goes round once per record: a long file is no endless loop
    std::int32_t taken = 0, codeValue = 0;
    // Records the selection reads and passes over stay in the file, in their place.
    const auto keepPassedOver = [&r, &g] {
        for (std::size_t i = 0; i < r.fileFields.size(); ++i)
            r.fileFields[i] = g.FieldValueArray[i];
        WriteRecordUntaken(r);
    };
    ReadMatchingRecord(s.selectionText, s.scratchSkip, taken, r.recordApproved, s.runFileNumber,
                       r.answerFileRun, r.recordCode, codeValue, keepPassedOver);
    for (std::size_t i = 0; i < r.fileFields.size(); ++i) r.fileFields[i] = g.FieldValueArray[i];
    r.resultFlag = 0;
    r.recordTaken = taken;
    if (r.recordCode.empty()) return Step::RunRecord;  // an empty line, or the end of the file
    if (taken != 0) ++r.takenCount;

    if (taken == 0) {
        r.keyBuffer.clear();
        return Step::WriteBack;
    }
    std::int32_t formMode = kFormByCode;
    EntryFormRun(formMode);
    r.recordPending = -1;
    if (r.autoRun != 0) {
        r.foundRecord = -1;
        if (g.CurrentProcessorCode == 'R') {
            Context("BP", kSaveSnapshot);
            Str key;
            std::int32_t row = 99, printer = g.ReportToPrinter;
            ListStatusText(key, row, printer);
            row = -1;
            ListStatusText(key, row, printer);
            Context("BP", kRestoreAndFree);
        }
        return Step::WriteBack;
    }
    const std::int32_t c = g.AccountFieldIndex;
    if (c >= 0 && c < 21) {
        Str account = g.FieldValueArray[static_cast<std::size_t>(c)];
        AccountNumberCheck(account);
    }
    return Step::SetUp;
}

Step WriteBack(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    g.WorkString = r.recordCode;
    if (r.rereadRun == 0) {
        if (r.recordTaken == 0) {
            WriteRecordUntaken(r);
        } else if (s.reEntryFlag != 1) {
            std::int32_t write = r.copyRun != 0 && r.copyFileNumber != 0 ? -1 : 0;
            RewriteFileRecord(write, r.copyFileNumber, r.answerFileRun, r.keepStored,
                              r.recordApproved, r.amountFlag, r.resultFlag, r.deletedFlag,
                              r.secondFlag);
            r.recordPending = 0;
        }
        // Held records are copied once, after the record they went on with.
        if (g.FormKind < 7 && g.CardRangeFlag == 1) {
            if (r.copyRun != 0 && s.heldCount > 0) CopyHeldRecords(r.answerFileRun);
            s.heldCount = 0;
        }
    }
    if (r.resultFlag != 0) return Step::Processed;
    if (r.keyBuffer.find('\x1b') != Str::npos) {
        AbandonRunRecord(s);
        return Step::EndOfPass;
    }
    return Step::T;
}

Step Review(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    r.keyBuffer.clear();
    const bool review =
        !EntryModeIs(g, "OXYTC") && r.appendRun == 0 && g.FormKindC != 0 &&
        (r.deletedFlag == 0 || (r.secondFlag != 0 && (r.resultFlag == 0 || r.recordApproved == 0)));
    if (!review) return Step::WriteBack;
    const Str code = g.WorkString;
    std::int32_t answer = 0;
    if (code.size() >= 2 && static_cast<unsigned char>(code[1]) > 96) {
        ShowPromptMessage(kMsgPressKey, 0);
        Str key;
        KeyboardInputStub(key, Str(), 0, 0, 1);
    } else {
        const std::int32_t a = g.AmountFieldIndex;
        if (g.CurrentProcessorCode == 'C' && a >= 0 && a < 21) {
            const std::int32_t order =
                StrCompareNum(AmountToCents(g.FieldValueArray[static_cast<std::size_t>(a)]),
                              StrMidFrom(g.ExtensionValue4, 2));
            if (order != 0) {
                const Str name = g.CardholderName;
                g.CardholderName = MsgText(kMsgAmountDiffers) +
                                   MsgText(order < 0 ? kMsgAmountSmaller : kMsgAmountLarger);
                ShowPromptLine();
                g.CardholderName = name;
            }
        }
        for (;;) {
            const Str letter = StrLeft(g.ExtensionValue4, 1);
            answer = AskClerk(letter == "N" ? kMsgSendAgain : kMsgReceiptAgain);
            if (answer != -1) break;
            if (letter == "N") {
                s.passState = -1;
                g.BatchNumberText.clear();
                WriteRecordAsRead();
                if (!(r.rereadRun != 0 || r.copyRun == 0 ||
                      (g.ReceiptTextOption != 0 && EntryModeIs(g, "YOcXTC")))) {
                    // The rest of the file goes to the copy, the held "P" records that follow to
                    // a new scratch file.
                    CopyRemainingLines(s.runFileNumber, g.CardRangeFlag == 1);
                    r.copyComplete = -1;
                    if (g.ExchangeKind != 9) CloseRunFiles(s.runFileNumber, true);
                }
                QueueRunProcessing(g, r);
                return Step::Return;
            }
            BuildReceipt(letter == "A" ? Str("R") : letter);
        }
    }
    if (answer == 2 || answer == -2) r.keyBuffer = "\x1b";
    return Step::WriteBack;
}

Step AbandonRecord(Frame& f) {
    EngineGlobals& g = f.g;
    DataFileRunState& r = RunState();
    g.WorkString = r.recordCode;
    for (std::size_t i = 0; i < r.fileFields.size(); ++i) g.FieldValueArray[i] = r.fileFields[i];
    g.ApprovedFlag = 0;
    // Each flag its own variable: the routine sets the amount flag, which must not turn into an
    // approved, deleted or second flag of the record.
    std::int32_t write = r.copyRun != 0 && r.copyFileNumber != 0 ? -1 : 0, keep = 0, approved = 0,
                 amountFlag = 0, result = 0, deleted = 0, second = 0;
    RewriteFileRecord(write, r.copyFileNumber, r.answerFileRun, keep, approved, amountFlag, result,
                      deleted, second);
    r.recordPending = 0;
    AbandonRunRecord(f.s);
    return Step::T;
}

Step Processed(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    const std::int32_t count = g.FormFieldTotal;
    const std::int32_t a = g.AmountFieldIndex;
    if (r.secondFlag != 0) {
        if (count + 1 <= 26)
            g.FieldValueArray[static_cast<std::size_t>(count + 1)] =
                StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
        if (a >= 0 && a < 21 && count + 2 <= 26)
            g.FieldValueArray[static_cast<std::size_t>(count + 2)] =
                r.fileFields[static_cast<std::size_t>(a)];
    } else if (count > 0 && g.ReceiptTextOption == 0 && s.closingFlag == 0) {
        std::int32_t approval = g.ResponseFieldIndex;
        if (approval == -1) {
            const std::int32_t last = count - 1;
            if (last < 21 && g.FieldTypes[static_cast<std::size_t>(last)] == kFieldTypeLabel &&
                g.FieldCodes[static_cast<std::size_t>(last)][0] != "CMz") {
                approval = last;
            } else if (count <= 20) {
                approval = count;
                ++g.FormFieldTotal;
            }
        }
        // The interpretation's class becomes the record's approved mark.
        Str reply, extra;
        InterpretHostResponse(reply, r.recordApproved, extra);
        if (approval >= 0 && approval <= 20)
            g.FieldValueArray[static_cast<std::size_t>(approval)] = StrLeft(reply, 6);
    }
    if ((EntryModeIs(g, "OXYCT") && g.ReceiptTextOption != 0) || r.copyRun != 0) r.listRun = -1;
    QueueRunProcessing(g, r);
    return Step::Return;
}

Step EndOfPass(Frame& f) {
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    WriteRecordAsRead();
    // The copy must hold the whole file before it may take the file's place.
    if (r.copyFileNumber != 0 && s.runFileNumber != 0) {
        CopyRemainingLines(s.runFileNumber);
        r.copyComplete = -1;
    }
    const bool opened = r.passOpened != 0;
    if (opened) r.runOpened = -1;
    CloseRunFiles(s.runFileNumber, opened);
    if (NextPass(s)) return Step::T;
    // A run of several passes ends as a run that read a file when any pass did.
    if (r.runOpened == 0) {
        ShowMessageNum(kMsgNoRunData, -1, 0);
        return Step::EndOfRun;
    }
    if (!(r.autoRun != 0 && r.foundRecord != 0)) ShowMessageNum(kMsgNotPosted, -1, 0);
    // The run ends here rather than starting over at B with its saved code: with the same mode
    // letter it would read the same files again, without end.
    return Step::RunEnd;
}

Step EndOfData(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    if (r.passOpened != 0) r.runOpened = -1;
    CloseRunFiles(s.runFileNumber, r.passOpened != 0);
    if (NextPass(s)) return Step::T;
    std::int32_t answer = 0;
    if (r.mergeRun != 0 && !g.FieldValueArray[0].empty())
        answer = AskClerk(kMsgMergeNewRecord);
    else
        ShowMessageNum(kMsgNotPosted, -1, 0);
    if (answer != -1) return Step::RunEnd;
    r.passOpened = -1;
    r.foundRecord = -1;
    g.WorkString = r.recordCode;
    for (std::size_t i = 0; i < r.modelRecord.size(); ++i) g.FieldValueArray[i] = r.modelRecord[i];
    return Step::FieldLoopStart;
}

// Entry H: the run's files are closed and a complete copy takes the data file's place; the
// records not read yet go to the copy first.
Step RunEnd(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    if (s.fileRun == 0) return Step::EndOfRun;
    WriteRecordAsRead();
    if (r.copyFileNumber != 0 && s.runFileNumber != 0) {
        CopyRemainingLines(s.runFileNumber);
        r.copyComplete = -1;
    }
    CloseRunFiles(s.runFileNumber, r.passOpened != 0);
    std::int32_t position = s.runPass;
    CardTypeDataFileName(position, r.passFlag);
    g.WorkString = r.runCode;
    std::int32_t mode = kFormByCodeDrawn;
    EntryFormRun(mode);
    g.TxnCodeNumber = r.runCodeNumber;
    return Step::EndOfRun;
}

}  // namespace zov::dispatch
