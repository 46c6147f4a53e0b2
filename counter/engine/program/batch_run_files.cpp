// The files of a batch file run: the run's input in its format, the work file every record goes
// to before it is sent, the recovery check that resumes a broken run, and the instalment results.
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
#include "record/record_line.h"
#include "record/request_file_layout.h"
#include "record/status.h"
#include "review/batch_listing.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov::batch_steps {

void SaveSnapshot(std::int32_t mode) {
    Str key = "BT";
    TransactionSaveQueue(key, mode);
}

namespace {

Str JoinedRecord() {
    auto& g = G();
    Str text = g.WorkString;
    for (std::int32_t i = 0; i <= 20; ++i) text += g.FieldValueArray[static_cast<std::size_t>(i)];
    return text;
}

}  // namespace

// Appends the current record to a file of the run and puts it on the disk before anything else
// is sent: a run broken off after this point resumes behind the record.
bool AppendRecordDurably(const Str& fileName) {
    Str name = fileName;
    std::int32_t number = 0, mode = kOpenAppend, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return false;
    RestrictFileToOwner(NumberedFilePath(number));
    std::int32_t extension = 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    return FileSyncClose(number);
}

bool AppendToWorkFile(BatchStepsState& s) {
    if (s.BatchWorkFile.empty()) return true;  // no run is open
    return AppendRecordDurably(s.BatchWorkFile);
}

void EmptyFile(const Str& name) {
    Str open = name;
    std::int32_t number = 0, mode = kOpenWrite, status = 0;
    FileOpen(open, mode, number, status);
    if (status == 0) {
        RestrictFileToOwner(NumberedFilePath(number));
        FileSyncClose(number);
    }
}

namespace {

// Reads the fixed-width header: the record length, then the field descriptors up to the
// terminator byte (at most 20), and places the file at the first record.
void ReadFixedHeader(BatchStepsState& s) {
    Str header;
    FileInputChars(header, 32, s.BatchInputFile);
    auto byte = [&](std::size_t i) {
        return i < header.size() ? static_cast<unsigned char>(header[i]) : 0u;
    };
    s.FixedRecordLength = static_cast<std::int32_t>(byte(11) * 256 + byte(10));
    s.FixedHeaderLength = static_cast<std::int32_t>(byte(9) * 256 + byte(8));
    std::int32_t limit = s.FixedHeaderLength / 32;
    if (limit > 20) limit = 20;
    std::int32_t count = 0;
    std::int32_t used = 32;
    while (count < limit && used < s.FixedHeaderLength) {
        Str first;
        FileInputChars(first, 1, s.BatchInputFile);
        ++used;
        if (first.empty() || first[0] == '\x0d') break;
        Str rest;
        FileInputChars(rest, 31, s.BatchInputFile);
        used += 31;
        const Str descriptor = first + rest;
        ++count;
        s.FixedFieldWidths[static_cast<std::size_t>(count)] =
            descriptor.size() > 16 ? static_cast<unsigned char>(descriptor[16]) : 0;
    }
    s.FixedFieldWidths[0] = count;
    if (used < s.FixedHeaderLength) {
        Str skipped;
        FileInputChars(skipped, s.FixedHeaderLength - used, s.BatchInputFile);
    }
}

}  // namespace

// One record of the input in its format into the current record.
void ReadInputRecord(BatchStepsState& s) {
    auto& g = G();
    if (s.FixedRecordInput == 0) {
        std::int32_t mode = s.ReplayRun != 0 ? kReadContinuation : kReadReplace;
        ReadRecord(s.BatchInputFile, mode);
        return;
    }
    Str record;
    if (s.FixedRecordLength > 0) FileInputChars(record, s.FixedRecordLength, s.BatchInputFile);
    for (auto& f : g.FieldValueArray) f.clear();
    std::size_t at = 2;
    for (std::int32_t i = 1; i <= s.FixedFieldWidths[0]; ++i) {
        const auto width =
            static_cast<std::size_t>(s.FixedFieldWidths[static_cast<std::size_t>(i)]);
        const Str piece = at < record.size() ? record.substr(at, width) : Str();
        g.FieldValueArray[static_cast<std::size_t>(i - 1)] = StrRTrim(piece);
        at += width;
    }
    g.WorkString = StrLeft(record, 2);
}

void OpenInput(BatchStepsState& s) {
    std::int32_t mode = kOpenRead;
    s.BatchInputFile = 0;
    const Str tail = StrRight(s.InputName, 4);
    s.FixedRecordInput =
        StrUpper(tail) == StrUpper(G().ExtensionSep + MsgText(kMsgBatchFixedExt)) ? -1 : 0;
    if (s.InputName.empty() || FileExists(s.InputName) == 0) {
        s.BatchFileStatus = -1;
        return;
    }
    FileOpen(s.InputName, mode, s.BatchInputFile, s.BatchFileStatus);
    if (s.BatchFileStatus != 0) return;
    if (s.ReplayRun != 0 && FileEof(s.BatchInputFile) == 0) {
        Str dropped;
        std::int32_t itemMode = 0;
        FileReadItem(s.BatchInputFile, dropped, itemMode);
    }
    s.BatchFileStatus = FileEof(s.BatchInputFile);
    if (s.FixedRecordInput != 0) ReadFixedHeader(s);
}

// The records of a "Bt" run dated after its limit; the group file at the end of the run.
Str LaterRecordsFile() { return "-" + StrLTrim(StrFromInt(kMsgBatchLaterRecords)); }

void CloseInput(BatchStepsState& s) {
    if (s.BatchInputFile != 0) FileClose(s.BatchInputFile);
    s.BatchInputFile = 0;
}

Str InstalmentResultName() { return G().FileDirectory + "TRI"; }

// Compares the work file of an earlier run with the start of the input (and, in an instalment
// run, with the result file written so far). Resumed: the run goes on behind the records already
// done; Fresh: it starts from the first record; Stop: the run ends.
Recovery RecoveryCheck(BatchStepsState& s) {
    auto& g = G();
    std::int32_t mode = kOpenRead, status = 0;
    s.BatchCompareFile = 0;
    if (FileExists(s.BatchWorkFile) == 0) return Recovery::Fresh;
    Str work = s.BatchWorkFile;
    FileOpen(work, mode, s.BatchCompareFile, status);
    if (status != 0) return Recovery::Fresh;
    std::int32_t results = 0;
    if (s.InstallmentRun != 0) {
        Str tri = InstalmentResultName();
        std::int32_t readMode = kOpenRead;
        if (FileExists(tri) != 0) FileOpen(tri, readMode, results, status);
        if (status != 0) results = 0;
    }
    s.RecordOutcome = -1;
    while (FileEof(s.BatchCompareFile) == 0) {
        std::int32_t readMode = kReadReplace;
        if (s.InstallmentRun != 0) {
            // Every record done is in the result file as well, or the run cannot go on from it.
            if (results == 0 || FileEof(results) != 0) {
                s.RecordOutcome = 0;
                break;
            }
            ReadRecord(results, readMode);
        }
        ReadRecord(s.BatchCompareFile, readMode);
        const Str done = JoinedRecord();
        if (s.BatchFileStatus != 0 || FileEof(s.BatchInputFile) != 0) {
            s.RecordOutcome = 0;
            break;
        }
        ReadInputRecord(s);
        if (s.ReplayRun != 0) {
            Str answer;
            std::int32_t itemMode = 0;
            FileReadItem(s.BatchInputFile, answer, itemMode);
            g.ExtensionValue3 = answer;
            g.ExtensionValue3Length = StrLen(answer);
        }
        if (JoinedRecord() != done) {
            s.RecordOutcome = 0;
            break;
        }
    }
    FileClose(s.BatchCompareFile);
    s.BatchCompareFile = 0;
    if (results != 0) FileClose(results);
    if (s.RecordOutcome != 0) {
        SaveSnapshot(kRestoreAndFree);
        s.BatchFileStatus = FileEof(s.BatchInputFile);
        return Recovery::Resumed;
    }
    s.RecordOutcome = -1;
    std::int32_t answer = -1;
    if (g.EntryScreenFlag != 0) AskYesNo(kMsgBatchWorkChanged, 0, answer);
    if (answer == 0) return Recovery::Stop;
    CloseInput(s);
    OpenInput(s);
    EmptyFile(s.BatchWorkFile);
    s.BatchRecordCounter = 0;
    SaveSnapshot(kRestoreAndFree);
    return s.BatchFileStatus == 0 || FileEof(s.BatchInputFile) != 0 ? Recovery::Fresh
                                                                    : Recovery::Stop;
}

// The current record into the instalment result file, on the disk before the run goes on.
bool WriteInstalmentResult(BatchStepsState& s) {
    if (s.BatchOutputFile == 0) return false;
    std::int32_t extension = 0, scramble = 0;
    WriteRecord(s.BatchOutputFile, extension, scramble);
    return FileSync(s.BatchOutputFile);
}

namespace {

// Exchanges the record in hand with the instalment record kept while its payment goes out.
void SwapInstalment(BatchStepsState& s) {
    auto& g = G();
    std::swap(g.WorkString, s.SavedInstalmentCode);
    for (std::size_t i = 0; i < s.SavedInstalmentFields.size(); ++i)
        std::swap(g.FieldValueArray[i], s.SavedInstalmentFields[i]);
}

}  // namespace

// A due instalment goes out as a sale made of its fields; the instalment record is kept.
void InstalmentToSale(BatchStepsState& s) {
    auto& g = G();
    s.SavedInstalmentCode = g.WorkString;
    for (std::size_t i = 0; i < s.SavedInstalmentFields.size(); ++i)
        s.SavedInstalmentFields[i] = g.FieldValueArray[i];
    s.InstalmentDue = -1;
    std::int32_t cursor = 12;
    const Str codes = StrStore2x2x13(1, cursor, 0);
    Str sale = "C1";
    if (StrFind("|" + codes, "|C1|") == 0) {
        const std::int32_t bar = StrFind(codes, "|");
        sale = bar > 0 ? StrLeft(codes, bar - 1) : codes;
    }
    g.WorkString = sale;
    std::int32_t mode = kFormByCode;
    EntryFormRun(mode);
    const auto size = static_cast<std::int32_t>(s.SavedInstalmentFields.size());
    for (std::int32_t i = g.AmountFieldIndex + 1; i >= 1 && i < size; ++i)
        g.FieldValueArray[static_cast<std::size_t>(i)].clear();
    auto put = [&](std::int32_t index, const Str& value) {
        if (index >= 0 && index < size) g.FieldValueArray[static_cast<std::size_t>(index)] = value;
    };
    const auto& saved = s.SavedInstalmentFields;
    put(g.RoleFieldIndexB, saved[5]);
    put(g.RoleFieldIndexA, saved[6]);
    put(CodeListIndex("TAXCMXCMxcmxcmXam3"), saved[12]);
    put(CodeListIndex("CMOCmo"), saved[13]);
    const std::int32_t planned = CodeListIndex("CMG");
    if (planned >= 0) {
        put(planned, saved[7]);
        put(planned + 1, StrFromIntPlain(StrValIntPlus(saved[10], 1)));
    }
}

// The instalment record as it was read goes into the work file; into the result file it goes
// with its payment counted when the payment went through.
bool FinishInstalment(BatchStepsState& s, bool logged) {
    auto& g = G();
    const bool due = s.InstalmentDue != 0;
    if (due) SwapInstalment(s);
    bool ok = !logged || AppendToWorkFile(s);
    if (ok && due && s.RecordOutcome != 0) {
        std::int32_t count = CodeListIndex("INX");
        if (count < 0) count = g.AmountFieldIndex + 6;
        if (count >= 0 && count + 1 < static_cast<std::int32_t>(s.SavedInstalmentFields.size())) {
            Str& made = g.FieldValueArray[static_cast<std::size_t>(count)];
            made = StrFromInt(StrValIntPlus(made, 1));
            g.FieldValueArray[static_cast<std::size_t>(count) + 1] = g.TodayText;
        }
    }
    if (ok) ok = WriteInstalmentResult(s);
    if (due) SwapInstalment(s);
    s.InstalmentDue = 0;
    return ok;
}

namespace {}  // namespace

}  // namespace zov::batch_steps
