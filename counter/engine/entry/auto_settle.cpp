#include "entry/auto_settle.h"

#include <string_view>

#include "config/entry_form.h"
#include "entry/entry_screen.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/sequence_numbers.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/screen_frame.h"
#include "record/status.h"
#include "review/batch_listing.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

Str PointText() {
    const Str& point = G().ExtensionSep;
    return point.empty() ? Str(".") : point;
}

// The 0-based place of the extension point: the first point of the last path element.
std::size_t ExtensionPlace(const Str& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t from = slash == Str::npos ? 0 : slash + 1;
    const std::size_t p = name.find(PointText(), from);
    return p == Str::npos ? name.size() : p;
}

// The name the new content of file is written under before it replaces the file.
Str WorkNameFor(const Str& file, std::int32_t message) {
    Str work = file.substr(0, ExtensionPlace(file)) + PointText() + MsgText(message);
    if (work == file || MsgText(message).empty()) work = file + "$";
    return work;
}

// Puts the finished work file in place of the file, or drops it when it is incomplete.
void PutInPlace(std::int32_t& workNumber, const Str& work, const Str& file) {
    if (!FileSyncClose(workNumber)) {
        FileKill(work.c_str());
        return;
    }
    std::int32_t status = 0;
    RenameFileReplace(work, file, status);
}

// The file holding only a stamp for today, replacing what it held.
void RewriteAsStamp(const Str& file, const Str& today, std::int32_t message) {
    if (G().NoWriteMode != 0) return;
    Str work = WorkNameFor(file, message);
    std::int32_t status = 0, number = 0;
    WriteStampFile(work, today, status, number);
    if (status == 0) PutInPlace(number, work, file);
}

// The first item of a line: a quoted text, or the text before the first comma.
Str FirstItem(const Str& line) {
    if (!line.empty() && line[0] == '"') {
        const std::size_t end = line.find('"', 1);
        return line.substr(1, end == Str::npos ? Str::npos : end - 1);
    }
    return line.substr(0, line.find(','));
}

bool IsStampLine(const Str& line) {
    return !line.empty() && line[0] == '"' && line.find(',') == Str::npos;
}

struct Stamp {
    bool opened = false, stampOnly = false, isStamp = false;
    Str text;
};

// Reads the first line of file as its stamp.
Stamp ReadStamp(const Str& file) {
    Stamp s;
    Str name = file;
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return s;
    s.opened = true;
    Str line;
    std::int32_t item = 1;
    if (FileEof(number) == 0) FileReadItem(number, line, item);
    s.stampOnly = FileEof(number) != 0;
    s.isStamp = IsStampLine(line);
    s.text = FirstItem(line);
    FileClose(number);
    return s;
}

bool OpenRecord(std::string_view code, std::string_view flags) {
    const bool open = code == "GA" || code == "C4" || (code == "CA" && G().ArchiveCaSwitch == 0);
    return open && (flags.empty() || flags[0] == 'A' || flags[0] == 'C');
}

// Copies the records of the old file (its stamp skipped) to the new current file or the archive.
void CopyRecords(const Str& file, bool skipStamp, bool archiving, std::int32_t current,
                 std::int32_t archive) {
    EngineGlobals& g = G();
    Str name = file;
    std::int32_t mode = kOpenRead, in = 0, status = 0;
    FileOpen(name, mode, in, status);
    if (status != 0) return;
    if (skipStamp) {
        Str line;
        std::int32_t item = 1;
        FileReadItem(in, line, item);
    }
    // The end is asked once per read: nothing but a read moves the file on.
    bool ended = FileEof(in) != 0;
    while (!ended) {
        // Most records go out as they came, decided on a glance at their lines. The file's last
        // record is read in full, so that the record left behind is the one a full read leaves.
        RecordGlance glance;
        const bool glanced = GlanceRecord(in, glance);
        ended = FileEof(in) != 0;
        if (glanced && !ended) {
            if (glance.code.empty() && glance.field0Empty) continue;
            const bool toArchive = archiving && !OpenRecord(glance.code, glance.flags);
            std::int32_t target = toArchive ? archive : current;
            const bool scramble = toArchive && g.TraceLevel == 0 && g.ScrambleArchiveSwitch != 0;
            if (target != 0 && !(scramble && glance.scramblingChanges)) {
                WriteGlancedRecord(target);
                continue;
            }
        }
        ReturnToGlancedRecord(in, glance);
        std::int32_t read = kReadContinuation;
        ReadRecord(in, read);
        ended = FileEof(in) != 0;
        if (g.WorkString.empty() && g.FieldValueArray[0].empty()) continue;
        const bool toArchive = archiving && !OpenRecord(g.WorkString, g.ExtensionValue4);
        std::int32_t target = toArchive ? archive : current, extension = -1;
        std::int32_t scramble = toArchive && g.TraceLevel == 0 && g.ScrambleArchiveSwitch != 0;
        // A record the writer would give back unchanged goes out as it was read.
        const bool asRead = scramble == 0 || !ScramblingChangesRecord();
        if (target != 0 && !(asRead && WriteRecordAsRead(target, RecordReadNumber())))
            WriteRecord(target, extension, scramble);
    }
    FileClose(in);
}

// A new month: the totals file keeps its records without their date, time and reply (none in a
// new year), and the monthly file that the merchant line's field 5 (MerchantField5Value) names,
// the year digit that many years on, goes.
void MonthEnd(const Str& name, const Str& todayKey, const Str& stampKey) {
    EngineGlobals& g = G();
    const bool yearChanged = StrLeft(todayKey, 2) != StrLeft(stampKey, 2);
    const std::size_t p = ExtensionPlace(name);
    const Str before = name.substr(0, p);
    Str totals =
        StrLeft(g.DataFileBase, 6) + "T" + StrRight(before, 2) + MsgText(kMsgTotalsExtension);
    ExpandMessageText(totals, 0, kDirData);
    Str work = StrFromIntPlain(kMsgPlainWorkName);
    ExpandMessageText(work, 0, kDirData);
    if (g.NoWriteMode == 0 && work != totals) {
        std::int32_t mode = kOpenWrite, out = 0, status = 0;
        FileOpen(work, mode, out, status);
        if (status == 0) {
            Str source = totals;
            std::int32_t readMode = kOpenRead, in = 0;
            if (!yearChanged) FileOpen(source, readMode, in, status);
            if (!yearChanged && status == 0) {
                while (FileEof(in) == 0) {
                    std::int32_t read = kReadReplace;
                    ReadRecord(in, read);
                    if (g.WorkString.empty() && g.FieldValueArray[0].empty()) continue;
                    g.ExtensionValue1.clear();
                    g.ExtensionValue2.clear();
                    g.ExtensionValue3.clear();
                    g.ExtensionValue3Length = 0;
                    std::int32_t extension = 0, scramble = 0;
                    WriteRecord(out, extension, scramble);
                }
                FileClose(in);
            }
            PutInPlace(out, work, totals);
        }
    }
    // A multiple of 10 names the archive just written: it stays.
    if (g.MerchantField5Value % 10 != 0) {
        const std::int64_t sum =
            std::int64_t{StrValInt(StrMid(todayKey, 2, 1))} + g.MerchantField5Value;
        const Str old = name.substr(0, p) + PointText() +
                        std::to_string((sum < 0 ? -sum : sum) % 10) + StrRight(g.MonthSuffix, 2);
        DeleteFileRetry(old);
    }
}

// Whether the slot's new day goes to the day-end marker rather than to a settlement.
bool MarkerPath(std::int32_t slot, const Str& s, std::int32_t weekday) {
    const EngineGlobals& g = G();
    const bool listed = !s.empty() && StrFind(MsgText(kMsgSettleListSlots) + "u", s) > 0;
    return ((s != "7" || g.IndustryFoodOrBar == 0) && listed && slot != 5 && slot != 6 &&
            g.SettleHour == -1) ||
           (slot == 6 && (s != "X" || weekday == 3)) ||
           (slot == 5 && (s.empty() || StrFindText("4g", s.c_str()) == 0)) ||
           (g.SettleHour == 55 && slot < 5);
}

std::int32_t Weekday(const Str& today) {
    std::int32_t dayOfYear = 0, dayNumber = 0;
    DateToDayNumber(today, dayOfYear, dayNumber);
    const std::int32_t yy = StrValInt(StrLeft(DateToKey(today), 2));
    const std::int32_t y = yy < 80 ? 2000 + yy : 1900 + yy;  // the years the day count covers
    return (dayOfYear + (y - 1) / 4 + y) % 7;
}

// The settlement decision of the slot: a listing of its batch under "SU".
std::int32_t SettlementPath(std::int32_t slot, const Str& s) {
    EngineGlobals& g = G();
    const std::int32_t phase = g.SettlementPhase;
    const Str line = g.WorkString;
    g.SettlementPhase = -1;
    g.CardTypeSlot = slot;
    g.WorkString = "SU";
    g.CardHasHost = -1;
    Str text1, text3, text6;
    std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
    BatchListing(text1, n2, text3, n4, n5, text6, n7);
    std::int32_t fileMode = 0;
    const bool always = !s.empty() && StrFindText("09AEFIOTYcory", s.c_str()) > 0;
    if ((always || n4 != 0) && g.CardHasHost != 0 && n5 != 0) {
        g.AutoSettleState = -1;
    } else {
        g.AutoSettleState = 0;
        fileMode = 2;
    }
    g.SettlementPhase = phase;
    g.WorkString = line;
    std::int32_t form = kFormByCode;
    EntryFormRun(form);
    g.WorkString = line;
    return fileMode;
}

void DayEndMarker(const Str& file, std::int32_t slot, const Str& s, const Str& t) {
    EngineGlobals& g = G();
    const bool debitR = slot == 5 && g.ProcessorLetter2 == 'r' && g.ProcessorLetter1 == 'r';
    if (debitR || (s == "u" && StrLeft(t, 1) != "L" && slot != 5) || slot == 6) return;
    g.WorkString = "ST";
    g.FieldValueArray.fill(Str());
    SetTxnDateTime();
    g.ExtensionValue4 = "S";
    g.ExtensionValue5.clear();
    g.ExtensionValue3 = "OK AUTO";
    g.ExtensionValue3Length = 7;
    Str name = file;
    std::int32_t extension = -1;
    FileAppendRecord(name, extension);
    if (s == "r") {
        Str series = "D", companion;
        std::int32_t store = kSequenceStore;
        NextSequenceNumber(series, companion, store);
    }
}

}  // namespace

void WriteStampFile(Str& fileName, const Str& text, std::int32_t& status,
                    std::int32_t& fileNumber) {
    if (fileNumber != 0) FileClose(fileNumber);
    fileNumber = 0;
    std::int32_t mode = kOpenWrite;
    FileOpen(fileName, mode, fileNumber, status);
    if (status != 0) {
        fileNumber = 0;
        return;
    }
    std::int32_t quote = -1;
    FilePrintLine(fileNumber, text, quote);
}

Str MonthlyArchiveName(const Str& fileName) {
    EngineGlobals& g = G();
    g.MonthSuffix = PointText() + StrMid(DateToKey(DateTextLocal()), 2, 3);
    return fileName.substr(0, ExtensionPlace(fileName)) + g.MonthSuffix;
}

void ApplyStoredAnswers(std::int32_t& mode, Str& fileName) {
    EngineGlobals& g = G();
    const Str today = DateTextLocal(), todayKey = DateToKey(today);
    g.MonthSuffix = PointText() + StrMid(todayKey, 2, 3);
    const bool archiving = mode != 0 && mode != 2;
    // The listing reads the records the copy below reads again: what it finds in each is kept
    // for the copy's glances, which take it only for lines of the same bytes.
    struct KeptGlancesScope {
        ~KeptGlancesScope() { DropKeptGlances(); }
    } keptGlances;
    if (archiving) {
        g.FieldValueArray.fill(Str());
        g.FieldValueArray[0] = g.YesLetter;
        g.FieldValueArray[1] = fileName;
        g.WorkString = "ED";
        Str text1, text3, text6;
        std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
        KeepGlancesOfReads(true);
        BatchListing(text1, n2, text3, n4, n5, text6, n7);
        KeepGlancesOfReads(false);
        if (n5 != 0 && mode == 1) {
            Str line;
            std::int32_t slot = g.CardTypeSlot, operation = kCounterAdvance;
            SequenceCounter(line, slot, operation);
        }
    }
    Str name = fileName;
    ExpandMessageText(name, 0, kDirData);
    const Stamp stamp = ReadStamp(name);
    if (!stamp.opened) {
        if (g.NoWriteMode == 0) {
            std::int32_t status = 0, number = 0;
            WriteStampFile(name, today, status, number);
            if (number != 0) FileSyncClose(number);
        }
        ShowStatus(MsgText(kMsgRolloverDone));
        return;
    }
    const Str stampText = stamp.text.empty() ? today : stamp.text;
    const Str stampKey = DateToKey(stampText);
    const bool monthChanged = StrLeft(todayKey, 4) != StrLeft(stampKey, 4);

    if (mode == 0 && (stamp.stampOnly || !monthChanged)) {
        if (stamp.stampOnly && stampText != today) RewriteAsStamp(name, today, kMsgPlainWorkName);
    } else if (g.NoWriteMode == 0) {
        // The old file stays whole until the new one is complete and takes its place. An archiving
        // rollover keeps the old file under the archive work name (the settlement's upload file).
        Str work = WorkNameFor(name, kMsgPlainWorkName);
        std::int32_t status = 0, current = 0, archive = 0;
        WriteStampFile(work, today, status, current);
        if (status == 0) {
            if (archiving) {
                Str archiveName = MonthlyArchiveName(name);
                std::int32_t append = kOpenAppend;
                FileOpen(archiveName, append, archive, status);
                if (status != 0) archive = 0;
            }
            if (!archiving || archive != 0) {
                CopyRecords(name, stamp.isStamp, archiving, current, archive);
                const bool archived = archive == 0 || FileSyncClose(archive);
                if (archived && archiving) {
                    std::int32_t kept = -1;
                    const Str updName = WorkNameFor(name, kMsgArchiveWorkName);
                    if (FileSyncClose(current)) RenameFileReplace(name, updName, kept);
                    if (kept == 0) RestrictFileToOwner(updName);
                    if (kept == 0)
                        RenameFileReplace(work, name, kept);
                    else
                        FileKill(work.c_str());
                } else if (archived) {
                    PutInPlace(current, work, name);
                } else {
                    // Records that did not reach the archive stay in the data file.
                    FileSyncClose(current);
                    FileKill(work.c_str());
                }
            } else {
                FileSyncClose(current);
                FileKill(work.c_str());
            }
        }
    }
    if (monthChanged) MonthEnd(name, todayKey, stampKey);
    ShowStatus(MsgText(kMsgRolloverDone));
}

void AutoSettleCheck() {
    EngineGlobals& g = G();
    const Str today = DateTextLocal();
    Str key = MsgText(kMsgDayChangeKey);
    {
        std::int32_t save = kSaveSnapshot;
        TransactionSaveQueue(key, save);
    }
    const std::int32_t slotKept = g.CardTypeSlot, phaseKept = g.SettlementPhase,
                       keyboardKept = g.EntryScreenFlag;
    const Str todayKey = DateToKey(today);
    g.MonthSuffix = PointText() + StrMid(todayKey, 2, 3);
    g.AutoSettleState = 0;
    g.EntryScreenFlag = 0;

    const Str processors = g.DataFileLetters;
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(processors.size()); ++slot) {
        if (processors[slot] == ' ') continue;
        const Str file = g.DataFileBase + processors[slot] + g.PointZeros;
        Stamp stamp = ReadStamp(file);
        const bool emptyFile = stamp.text.empty();
        std::int32_t fileMode = 0;
        if (!emptyFile && !stamp.stampOnly && stamp.text != today) {
            const std::int32_t code = slot < 12 ? g.SettleProcessorLetters[slot] : 0;
            const Str s = code != 0 ? Str(1, static_cast<char>(code)) : Str();
            const Str t = StrStore5x12(4, slot);
            if (!MarkerPath(slot, s, Weekday(today))) {
                if (slot != 6 && g.AutoSettleState == 0) fileMode = SettlementPath(slot, s);
            } else {
                DayEndMarker(file, slot, s, t);
                fileMode = 1;
            }
        }
        g.CardTypeSlot = slot;
        if (g.ReplyAsReceivedSwitch != 0) continue;
        // An empty first item over records is no stamp to renew: the records stay.
        const bool renewable = !stamp.opened || stamp.stampOnly;
        const bool newMonth =
            stamp.text.empty() || StrLeft(DateToKey(stamp.text), 4) != StrLeft(todayKey, 4);
        if (newMonth || fileMode != 0) {
            Str name = file;
            ApplyStoredAnswers(fileMode, name);
            fileMode = 0;
            stamp.stampOnly = false;
        }
        if ((stamp.text != today && stamp.stampOnly) || (emptyFile && renewable) || fileMode != 0) {
            Str name = file;
            ExpandMessageText(name, 0, kDirData);
            RewriteAsStamp(name, today, kMsgPlainWorkName);
        }
    }

    g.CardTypeSlot = slotKept;
    g.SettlementPhase = phaseKept;
    g.EntryScreenFlag = keyboardKept;
    std::int32_t restore = kRestoreAndFree;
    TransactionSaveQueue(key, restore);
}

void AutoSettleSwitch(std::int32_t& autoSwitch) {
    EngineGlobals& g = G();
    if (autoSwitch == 0) {
        if (g.AutoSettleState != 0) g.AutoSettleState = -1;
        return;
    }
    if (g.AutoSettleState != -1) return;
    AutoSettleCheck();
    if (g.AutoSettleState == 0) return;
    g.AutoSettleState = autoSwitch;
    std::int32_t missing = 0;
    FileMissingOrEmpty(StrFromIntPlain(-kMsgPendingNoticeFile), missing);
    ShowEntryMessage(MsgText(missing != 0 ? kMsgSettleDueNoData : kMsgSettleDueNotice), autoSwitch,
                     1);
    g.AutoSettleState = 1;
}

}  // namespace zov
