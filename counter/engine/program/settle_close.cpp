#include "program/settle_close.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "entry/auto_settle.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/sequence_numbers.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {
namespace {

constexpr char kCloseHead[] = "SETTLE CLOSE";
constexpr char kDone[] = "done ";
constexpr std::int32_t kLineLimit = 1 << 20;

// One step of a close. Kinds: 'R' rename a to b while a exists; 'A' append lines to a unless a
// ends with them; 'Q' step the sequence series of letter a n times to the stored number b (n 0
// resets it), the last step storing companion c; 'K' step the counter of slot n once while its
// file holds line a; 'D' delete a; 'Z' archive data file a into b, which held n bytes before.
struct CloseStep {
    char kind = 0;
    Str a, b, c;
    std::int32_t n = 0;
    std::vector<Str> lines;
};

bool Has(const char* letters, std::int32_t code) {
    return code != 0 && Str(letters).find(static_cast<char>(code)) != Str::npos;
}

Str RecordName(const Str& passFile) { return passFile + ".CLS"; }

// A name of the close as the numbered files open it: in the data directory unless it names a
// folder of its own. Renames, deletes and look-ups take it so too, whatever the working directory
// of the program that settles (a station started elsewhere).
Str InData(const Str& name) {
    Str resolved = name;
    if (!resolved.empty()) ExpandMessageText(resolved, 0, kDirData);
    return resolved;
}

Str Field(const Str& line, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = line.find('\t', start);
        if (start == Str::npos) return {};
        ++start;
    }
    const std::size_t end = line.find('\t', start);
    return line.substr(start, end == Str::npos ? Str::npos : end - start);
}

Str NextNumber(const Str& number) {
    return StrZeroPadInt(number == "999999" ? 1 : StrValIntPlus(number, 1), 6);
}

Str PeekSequence(const Str& letter) {
    Str number = letter, companion = "-";
    std::int32_t peek = kSequencePeek;
    NextSequenceNumber(number, companion, peek);
    return number;
}

std::int32_t SizeOf(const Str& name) {
    Str n = name;
    std::int32_t mode = kOpenReadBinary, number = 0, status = 0;
    if (FileExists(n) == 0) return -1;
    FileOpen(n, mode, number, status);
    if (status != 0) return -1;
    const std::int32_t size = FileLof(number);
    FileClose(number);
    return size;
}

bool EndsWith(const Str& name, const Str& tail) {
    const std::int32_t size = SizeOf(name);
    if (size < StrLen(tail)) return false;
    Str n = name;
    std::int32_t mode = kOpenReadBinary, number = 0, status = 0;
    FileOpen(n, mode, number, status);
    if (status != 0) return false;
    std::FILE* f = FileStream(number);
    Str read(tail.size(), '\0');
    const bool same = f && std::fseek(f, size - StrLen(tail), SEEK_SET) == 0 &&
                      std::fread(read.data(), 1, read.size(), f) == read.size() && read == tail;
    FileClose(number);
    return same;
}

bool Truncate(const Str& name, std::int32_t length) {
    if (length < 0) {
        FileKill(name.c_str());
        return FileExists(name) == 0;
    }
    if (SizeOf(name) <= length) return true;
    Str n = name;
    std::int32_t mode = kOpenUpdateBinary, number = 0, status = 0;
    FileOpen(n, mode, number, status);
    if (status != 0) return false;
    std::FILE* f = FileStream(number);
    const bool cut = f && ::ftruncate(::fileno(f), length) == 0;
    return FileSyncClose(number) && cut;
}

// A rename that replaces its target and leaves flushing the folder to the record's next mark.
bool RenameOver(const Str& from, const Str& to) {
    const std::string a = win32::map_file_name(from), b = win32::map_file_name(to);
    return !a.empty() && !b.empty() && std::rename(a.c_str(), b.c_str()) == 0;
}

bool Apply(const CloseStep& given, bool plainRename, Str& failure) {
    CloseStep step = given;
    if (Str("RADZ").find(step.kind) != Str::npos) {
        step.a = InData(step.a);
        if (step.kind == 'R' || step.kind == 'Z') step.b = InData(step.b);
    }
    switch (step.kind) {
        case 'R':
            if (FileExists(step.a) == 0) return true;
            if (plainRename ? RenameOver(step.a, step.b) : FileReplace(step.a, step.b)) return true;
            failure = step.a + " " + step.b;
            return false;
        case 'A': {
            Str tail;
            for (const Str& line : step.lines) tail += line + "\r\n";
            if (tail.empty() || EndsWith(step.a, tail)) return true;
            Str n = step.a;
            std::int32_t mode = kOpenAppend, number = 0, status = 0;
            FileOpen(n, mode, number, status);
            std::FILE* f = status == 0 ? FileStream(number) : nullptr;
            const bool written = f && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
            if (number != 0 && FileSyncClose(number) && written) return true;
            failure = step.a;
            return false;
        }
        case 'Q': {
            if (step.n == 0) {
                Str number = step.a, companion = step.c;
                std::int32_t reset = kSequenceReset;
                if (NextSequenceNumber(number, companion, reset) == 0) return true;
                failure = step.a;
                return false;
            }
            if (StepSequenceNumber(step.a, step.b, NextNumber(step.b), step.c, step.n) >= 0)
                return true;
            failure = step.a;
            return false;
        }
        case 'K': {
            // A counter that was not stored fails the close: a number sent again would be wrong.
            Str line;
            std::int32_t slot = step.n, current = kCounterCurrent;
            ErrTakeFlag();
            SequenceCounter(line, slot, current);
            bool stored = ErrTakeFlag() == 0;
            if (stored && line == step.a) {
                std::int32_t advance = kCounterAdvance;
                slot = step.n;
                SequenceCounter(line, slot, advance);
                stored = ErrTakeFlag() == 0;
            }
            if (!stored) failure = CounterFileName(step.n);
            return stored;
        }
        case 'D':
            DeleteFileRetry(step.a);
            return true;
        case 'Z': {
            // Done again: the data file as it was before and the archive cut back to its length.
            Str kept = step.a.substr(0, step.a.size() - 3) + MsgText(kMsgSettleOutput);
            if (FileExists(kept) != 0 && !FileReplace(kept, step.a)) {
                failure = kept + " " + step.a;
                return false;
            }
            if (!Truncate(step.b, step.n)) {
                failure = step.b;
                return false;
            }
            std::int32_t mode = -1;
            Str name = step.a;
            ApplyStoredAnswers(mode, name);
            return true;
        }
        default:
            return true;
    }
}

void WriteLine(std::FILE* f, const Str& line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fwrite("\r\n", 1, 2, f);
}

std::vector<CloseStep> ReadRecord(const Str& name, std::int32_t& done) {
    std::vector<CloseStep> steps;
    done = 0;
    Str n = name;
    std::int32_t mode = kOpenReadBinary, number = 0, status = 0;
    FileOpen(n, mode, number, status);
    if (status != 0) return steps;
    std::FILE* f = FileStream(number);
    Str line;
    auto next = [&]() {
        if (!f || FileReadLine(line, kLineLimit, f) == 0) return false;
        if (line.empty() && std::feof(f)) return false;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return true;
    };
    if (!next() || line != kCloseHead) {
        FileClose(number);
        return steps;
    }
    while (next()) {
        if (line.rfind(kDone, 0) == 0) {
            done = StrValInt(line.substr(sizeof(kDone) - 1));
            continue;
        }
        if (line.empty()) continue;
        CloseStep step;
        step.kind = line[0];
        step.a = Field(line, 1);
        step.b = Field(line, 2);
        step.c = Field(line, 3);
        step.n = StrValInt(Field(line, 4));
        if (step.kind == 'A')
            while (next() && line != "END") step.lines.push_back(line);
        steps.push_back(step);
    }
    FileClose(number);
    return steps;
}

// The file a step's redo looks at, or changes, as a name to compare: its last path element in
// capitals (two steps on different names never touch one file).
Str Identity(const Str& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return StrUpper(slash == Str::npos ? name : name.substr(slash + 1));
}

// What tells a step's redo whether it is still to do.
Str Guard(const CloseStep& step) {
    switch (step.kind) {
        case 'K':
            return Identity(CounterFileName(step.n));
        case 'Q':
            return Identity(G().DataFileBase + step.a + ".SEQ");
        default:
            return Identity(step.a);
    }
}

// The archive step undoes and redoes itself and touches many files: it is never redone with
// another step.
bool Alone(const CloseStep& step) { return Str("RAKQD").find(step.kind) == Str::npos; }

// The steps after which the record is marked. A step done once more finds itself done, until a
// later step changes what it looks at: so the steps between two marks may be redone together as
// long as none changes the guard of an earlier one, and the last ones need no mark (the record
// goes once they are done).
std::vector<bool> MarkPoints(const std::vector<CloseStep>& steps, std::size_t from) {
    std::vector<bool> mark(steps.size(), false);
    std::vector<Str> guards;
    for (std::size_t i = from; i + 1 < steps.size(); ++i) {
        guards.push_back(Guard(steps[i]));
        const CloseStep& next = steps[i + 1];
        bool cut = Alone(steps[i]) || Alone(next);
        for (const Str& g : guards)
            cut = cut || g == Guard(next) || (next.kind == 'R' && g == Identity(next.b));
        if (cut) {
            mark[i] = true;
            guards.clear();
        }
    }
    return mark;
}

bool SameFolder(const Str& a, const Str& b) {
    auto folder = [](const Str& name) {
        const std::string path = win32::map_file_name(name);
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    };
    struct stat x, y;
    return ::stat(folder(a).c_str(), &x) == 0 && ::stat(folder(b).c_str(), &y) == 0 &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool WriteRecordFile(Str work, const std::vector<CloseStep>& steps, std::int32_t done) {
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(work, mode, number, status);
    std::FILE* f = status == 0 ? FileStream(number) : nullptr;
    if (!f) {
        if (number != 0) FileClose(number);
        return false;
    }
    WriteLine(f, kCloseHead);
    for (const CloseStep& step : steps) {
        WriteLine(f, Str(1, step.kind) + "\t" + step.a + "\t" + step.b + "\t" + step.c + "\t" +
                         StrFromIntPlain(step.n));
        if (step.kind == 'A') {
            for (const Str& line : step.lines) WriteLine(f, line);
            WriteLine(f, "END");
        }
    }
    if (done > 0) WriteLine(f, kDone + StrFromIntPlain(done));
    return FileSyncClose(number);
}

// Marks the steps up to done as done. When the steps since the last mark renamed, deleted or
// replaced files beside the record, the record is replaced whole, which flushes the folder and
// with it those changes; otherwise the mark is appended and flushed.
bool Mark(const Str& passFile, const std::vector<CloseStep>& steps, std::int32_t done,
          bool folder) {
    const Str record = RecordName(passFile);
    if (folder) {
        const Str work = passFile + ".CLW";
        return WriteRecordFile(work, steps, done) && FileReplace(work, record);
    }
    Str n = record;
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    FileOpen(n, mode, number, status);
    std::FILE* f = status == 0 ? FileStream(number) : nullptr;
    if (f) WriteLine(f, kDone + StrFromIntPlain(done));
    return number != 0 && FileSyncClose(number) && f;
}

// Runs the steps from the one after the last marked done, marking the record where a redo would
// otherwise go wrong.
bool RunSteps(const Str& passFile, const std::vector<CloseStep>& steps, std::int32_t done,
              Str& failure) {
    const Str record = RecordName(passFile);
    const std::vector<bool> mark = MarkPoints(steps, static_cast<std::size_t>(done));
    bool folder = false;
    for (std::size_t i = static_cast<std::size_t>(done); i < steps.size(); ++i) {
        // The last steps' renames flush the folder themselves: no mark follows them.
        std::size_t end = i;
        while (end + 1 < steps.size() && !mark[end]) ++end;
        const bool plain = mark[end] && steps[i].kind == 'R' && SameFolder(InData(steps[i].b), record);
        if (SettleCloseHook hook = SettleBeforeCloseStep()) hook(static_cast<std::int32_t>(i + 1));
        if (!Apply(steps[i], plain, failure)) return false;
        folder = folder || plain || Str("DKQ").find(steps[i].kind) != Str::npos;
        if (!mark[i]) continue;
        if (!Mark(passFile, steps, static_cast<std::int32_t>(i + 1), folder)) {
            failure = record;
            return false;
        }
        folder = false;
    }
    FileKill(record.c_str());
    return true;
}

// Writes the close record (under a work name, then put in place) and runs it.
bool RunClose(const Str& givenPassFile, const std::vector<CloseStep>& steps, Str& failure) {
    const Str passFile = InData(givenPassFile);
    const Str work = passFile + ".CLW";
    if (!WriteRecordFile(work, steps, 0) || !FileReplace(work, RecordName(passFile))) {
        failure = work;
        return false;
    }
    return RunSteps(passFile, steps, 0, failure);
}

// The settlement record's lines as the data file takes them.
std::vector<Str> RecordLines(const Str& passFile) {
    Str scratch = passFile + ".CLT";
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(scratch, mode, number, status);
    std::vector<Str> lines;
    if (status != 0) return lines;
    std::int32_t extension = -1, scramble = 0;
    WriteRecord(number, extension, scramble);
    FileClose(number);
    mode = kOpenReadBinary;
    FileOpen(scratch, mode, number, status);
    if (std::FILE* f = status == 0 ? FileStream(number) : nullptr) {
        Str line;
        while (FileReadLine(line, kLineLimit, f) != 0) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (line.empty() && std::feof(f)) break;
            lines.push_back(line);
        }
    }
    if (number != 0) FileClose(number);
    FileKill(scratch.c_str());
    return lines;
}

}  // namespace

SettleCloseHook& SettleBeforeCloseStep() {
    static SettleCloseHook hook = nullptr;
    return hook;
}

bool FinishLeftClose(const Str& givenPassFile, std::int32_t slot) {
    (void)slot;
    const Str passFile = InData(givenPassFile);
    const Str record = RecordName(passFile);
    if (FileExists(record) == 0) return true;
    std::int32_t done = 0;
    const std::vector<CloseStep> steps = ReadRecord(record, done);
    Str failure;
    if (!RunSteps(passFile, steps, done, failure)) {
        SettleState().closeFailure = failure;
        return false;
    }
    return true;
}

void FinishLeftCloses() {
    auto& g = G();
    for (std::int32_t slot = 0; slot < StrLen(g.DataFileLetters) && slot < 12; ++slot) {
        const char letter = g.DataFileLetters[static_cast<std::size_t>(slot)];
        if (letter != ' ') FinishLeftClose(g.DataFileBase + letter, slot);
    }
}

CloseOutcome CloseSettledPass(SettleModuleState& s) {
    auto& g = G();
    if (s.closeNoSend != 0) {
        // Nothing was read from the pass input file: there is no reader to close.
    }
    g.ExtensionValue3 = s.passResultText;
    g.ExtensionValue3Length = StrLen(s.passResultText);
    if (s.passResultText.empty()) {
        s.rotation = 0;
        return CloseOutcome::PassEnd;
    }
    g.WorkString = s.kind;
    g.FieldValueArray.fill(Str());
    g.FieldValueArray[0] = s.netDisplay;
    g.FieldValueArray[1] = s.countText;
    g.FieldValueArray[2] = s.itemCountText;
    g.FieldValueArray[3] = AmountDisplay(s.creditTotal);
    const std::int32_t reviewFlag = g.ReviewFlag;
    s.passDataFile = s.passFile + ".000";
    const bool settled = s.passOk != 0 && s.hostResult != 0;
    const std::int32_t processor = g.BatchProcessorCode;
    const Str carryOver = s.outputBase + MsgText(kMsgSettleCarryOver);
    Str work = s.outputBase + MsgText(kMsgSettlePending);
    const Str keep = StrLeft(StrLeft(g.CurrentSetFileName, g.CurrentSetFileName.find('.')), 8) +
                     MsgText(kMsgSettleKeep);
    const Str upload = s.passFile + "." + MsgText(kMsgSettleOutput);

    std::vector<CloseStep> steps;
    if (settled) {
        for (std::size_t i = 0; i < 4; ++i) s.savedFields03[i] = g.FieldValueArray[i];
        if (s.kindSX) {
            steps.push_back({'R', s.passDataFile, keep, "", 0, {}});
            if (s.listed == 0)
                steps.push_back(
                    {'R', s.outputBase + MsgText(kMsgSettleTemp), s.settleOutputName, "", 0, {}});
        }
        steps.push_back({'R', carryOver, s.passDataFile, "", 0, {}});
    }
    SetTxnDateTime();
    g.ExtensionValue4 = "S";
    g.ExtensionValue5.clear();
    steps.push_back({'A', s.passDataFile, "", "", 0, RecordLines(s.passFile)});
    if (settled) {
        const bool plain = Has("VhkmLnvf3", processor);
        if (!plain) {
            Str sequence = s.sequenceText;
            if (StrLen(sequence) == 3) sequence = "0" + sequence;
            g.ExtensionValue3 += sequence;
            g.ExtensionValue3Length += StrLen(sequence);
        }
        if (processor == '9' || processor == 'A' || processor == 'T') {
            if (processor != 'T') s.recordCounter = StrValInt(s.nextBatchNumber);
            Str head = StrLeft(g.ExtensionValue3, 16);
            head.resize(16, ' ');
            g.ExtensionValue3 = head + StrZeroPadInt(s.recordCounter, 6);
            g.ExtensionValue3Length = 22;
        }
        Str line;
        std::int32_t slot = s.passSlot, current = kCounterCurrent;
        SequenceCounter(line, slot, current);
        steps.push_back({'K', line, "", "", s.passSlot, {}});
        const Str letter = StrRight(s.passFile, 1);
        if (Has("r0Ey", processor)) {
            steps.push_back({'Q', letter, "", s.passResultText, 0, {}});
        } else {
            const std::int32_t count = processor == 'P' ? 1 : 2;
            Str target = PeekSequence(letter);
            for (std::int32_t i = 1; i < count; ++i) target = NextNumber(target);
            steps.push_back({'Q', letter, target, s.passResultText, count, {}});
        }
        g.SettlementPhase = 0;
        if (s.rotation != 0)
            steps.push_back(
                {'R', upload, s.passFile + ".ST" + StrFromIntPlain(s.rotation % 10), "", 0, {}});
        else
            steps.push_back({'D', upload, "", "", 0, {}});
        ++s.rotation;
        Str data = s.passDataFile;
        ExpandMessageText(data, 0, kDirData);
        const Str archive = MonthlyArchiveName(data);
        steps.push_back({'Z', data, archive, "", SizeOf(archive), {}});
        if (s.kindSX) {
            steps.push_back({'R', work, s.settleFileName, "", 0, {}});
            work = keep;
        }
        steps.push_back({'R', work, s.passDataFile, "", 0, {}});
    }
    Str failure;
    if (!RunClose(s.passFile, steps, failure)) {
        s.passOk = 0;
        s.hostResult = 0;
        s.passStatus = 0;
        s.settleMsgNo = kMsgSettleRename;
        s.passResultText = MsgText(kMsgSettleRename) + ": " + failure;
        g.SettlementPhase = 0;
        return CloseOutcome::PassEnd;
    }
    if (!settled) DeleteFileRetry(work);
    if (settled) s.lastSettledText = s.passResultText;
    g.ExtensionValue4 = "S";
    g.ExtensionValue3 = s.passResultText;
    if (g.MenuSettleFlag == 0 || !settled) {
        s.settleMsgNo = settled ? 35 : 34;
        s.settleBlock = MsgText(61) + MsgText(s.settleMsgNo) + " : " + s.settleBlock;
    }
    if (!settled) {
        g.SettlementPhase = 0;
        SaveRestoreTxnFields(1, s.kind, s.passSlot);
        if (g.ProgramChain.empty() && g.MenuSettleFlag == 0 && g.OptionsField2Mode >= 0)
            return CloseOutcome::EarlyFinish;
    }
    if (reviewFlag == 0 && settled) {
        SaveRestoreTxnFields(1, s.kind, s.passSlot);
        return CloseOutcome::PassAgain;
    }
    s.rotation = 0;
    return CloseOutcome::PassEnd;
}

}  // namespace zov
