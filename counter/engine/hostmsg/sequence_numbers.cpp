#include "hostmsg/sequence_numbers.h"

#include <cstdio>
#include <vector>

#include "record/amounts_dates.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {
namespace {

constexpr char kDebitDownCountingLetter = 'r';
constexpr std::int32_t kNumberWidth = 6;

// The first two items of the file: an item ends at a comma, CR or LF, and one that begins with a
// double quote runs to the closing quote, blanks included (a companion text may hold blanks).
std::vector<Str> SeriesItems(const Str& text) {
    std::vector<Str> items;
    std::size_t p = 0;
    while (p < text.size() && items.size() < 2) {
        std::size_t end;
        if (text[p] == '"') {
            end = text.find('"', p + 1);
            if (end == Str::npos) end = text.size();
            items.push_back(text.substr(p + 1, end - p - 1));
            end = text.find_first_of(",\r\n", end);
        } else {
            end = text.find_first_of(",\r\n", p);
            items.push_back(text.substr(p, end == Str::npos ? Str::npos : end - p));
        }
        if (end == Str::npos) break;
        p = end + 1;
        if (text[end] == '\r' && p < text.size() && text[p] == '\n') ++p;
    }
    return items;
}

// Reads the stored number (when there is one) and the companion (when the caller left it empty).
void ReadSeries(const Str& fileName, bool downCounting, Str& number, Str& companion) {
    Str name = fileName;
    std::int32_t fileNumber = 0, mode = kOpenRead, status = 0;
    FileOpen(name, mode, fileNumber, status);
    if (status != 0) return;
    Str text;
    for (int lines = 0; lines < 2 && FileEof(fileNumber) == 0; ++lines) {
        Str line;
        std::int32_t lineMode = -1;
        FileReadItem(fileNumber, line, lineMode);
        text += line + "\n";
    }
    FileClose(fileNumber);
    const std::vector<Str> items = SeriesItems(text);
    if (!items.empty()) {
        number = items[0];
        if (!downCounting && number == "999999") number = "0";
    }
    if (companion.empty() && items.size() > 1) companion = items[1];
}

// Replaces the series file by a work file holding both lines, so that a crash leaves either the
// old series or the new one, never an empty file that would start the numbers again; the folder
// is flushed too, or a power cut could bring back a number already sent.
bool WriteSeries(const Str& fileName, const Str& number, const Str& companion) {
    Str workName = fileName + "~";
    std::int32_t fileNumber = 0, mode = kOpenWrite, status = 0;
    FileOpen(workName, mode, fileNumber, status);
    if (status != 0) return false;
    const Str workPath = NumberedFilePath(fileNumber);
    std::int32_t quoted = -1;
    FilePrintLine(fileNumber, number, quoted);
    FilePrintLine(fileNumber, companion, quoted);
    const bool written = ErrTakeFlag() == 0 && FileSync(fileNumber);
    FileClose(fileNumber);
    if (workPath.size() < 2) return false;
    if (!written) {
        std::remove(workPath.c_str());
        return false;
    }
    const std::string target = workPath.substr(0, workPath.size() - 1);
    if (!FileReplace(workPath, target)) {
        std::remove(workPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

namespace {
// A series' file, direction, start and step. The step follows the entry kind and the start value
// the series letter; they are separate.
struct Series {
    Str fileName;
    bool downCounting;
    Str start, step;
};

Series SeriesOf(const Str& letter) {
    const auto& g = G();
    const bool debitDown = g.ProcessorLetter2 == kDebitDownCountingLetter;
    const bool downCounting = letter == "D" && debitDown;
    return {g.DataFileBase + letter + ".SEQ", downCounting, downCounting ? "100000" : "0",
            (debitDown && g.FormKindD != 0) ? "-1" : "1"};
}
}  // namespace

std::int32_t NextSequenceNumber(Str& number, Str& companion, std::int32_t& writeFlag) {
    const Series series = SeriesOf(number);
    const Str& fileName = series.fileName;
    const Str& start = series.start;

    number = start;
    ReadSeries(fileName, series.downCounting, number, companion);

    if (writeFlag == kSequencePeek)
        number = StrSumInt(number, StrFromIntPlain(G().QueuedRecordCount));
    number = StrZeroPadSigned(StrSumInt(number, series.step), kNumberWidth);

    if (writeFlag == kSequencePeek) return 0;
    const Str stored = writeFlag == kSequenceReset ? start : number;
    if (!WriteSeries(fileName, stored, companion)) {
        ShowStatus("SEQ not stored:" + fileName);
        number.clear();
        return -1;
    }
    number = stored;
    return 0;
}

std::int32_t StepSequenceNumber(const Str& letter, const Str& target, const Str& stopAt,
                                const Str& companion, std::int32_t count) {
    const Series series = SeriesOf(letter);
    const Str& fileName = series.fileName;
    const Str& step = series.step;
    const bool downCounting = series.downCounting;
    const Str queued = StrFromIntPlain(G().QueuedRecordCount);
    Str stored = series.start, kept;
    ReadSeries(fileName, downCounting, stored, kept);
    // The rounds as they would go, the file read back after each store as the store wrote it.
    std::int32_t stores = 0;
    Str number;
    bool withCompanion = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const Str peek = StrZeroPadSigned(StrSumInt(StrSumInt(stored, queued), step), kNumberWidth);
        if (peek == stopAt) break;
        number = StrZeroPadSigned(StrSumInt(stored, step), kNumberWidth);
        withCompanion = peek == target;
        ++stores;
        stored = !downCounting && number == "999999" ? Str("0") : number;
    }
    if (stores == 0) return 0;
    // A companion kept through more than one store is whatever reading it back makes of it: those
    // rounds are made one by one.
    if (!withCompanion && stores > 1) {
        for (std::int32_t i = 0; i < count; ++i) {
            Str peek = letter, none = "-";
            std::int32_t flag = kSequencePeek;
            NextSequenceNumber(peek, none, flag);
            if (peek == stopAt) return i;
            Str n = letter, c = peek == target ? companion : Str();
            flag = kSequenceStore;
            if (NextSequenceNumber(n, c, flag) != 0) return -1;
        }
        return count;
    }
    if (!WriteSeries(fileName, number, withCompanion ? companion : kept)) {
        ShowStatus("SEQ not stored:" + fileName);
        return -1;
    }
    return stores;
}

}  // namespace zov
