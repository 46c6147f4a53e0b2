#include "runtime/key_lists.h"

#include <cstdint>
#include <cstdio>

#include "runtime/fatal.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kRecordBytes = 21, kDataBytes = 19, kKeyBytes = 16;
constexpr std::int32_t kMaxSteps = 101;
constexpr std::int32_t kIndexSeekLine = 1783, kIndexReadLine = 1788;
constexpr std::int32_t kLookupSeekLine = 1718, kLookupReadLine = 1723;

std::int32_t OpenList(const char* number) {
    Str name = number;
    std::int32_t mode = kOpenReadBinary, fileNumber = 0, status = 0;
    FileOpen(name, mode, fileNumber, status);
    return status == 0 ? fileNumber : 0;
}

// Reads the data characters of record n; a failed seek or read is a fatal I/O error of the
// runtime. Gives false when the record cannot be read and the fatal end returned.
bool ReadRecordAt(std::int32_t& fileNumber, std::int32_t n, Str& text, std::int32_t seekLine,
                  std::int32_t readLine) {
    std::FILE* stream = FileStream(fileNumber);
    std::int32_t failedLine = 0;
    if (stream == nullptr ||
        std::fseek(stream, static_cast<long>(n) * kRecordBytes, SEEK_SET) != 0) {
        failedLine = seekLine;
    } else {
        char buffer[kDataBytes];
        std::size_t got = std::fread(buffer, 1, kDataBytes, stream);
        if (std::ferror(stream)) {
            failedLine = readLine;
        } else {
            // Past the end the record reads as blanks, as the runtime's character input gives.
            text.assign(buffer, got);
            text.resize(kDataBytes, ' ');
        }
    }
    if (failedLine == 0) return true;
    char message[80];
    std::snprintf(message, sizeof message, "I/O error occured. Program File=ZQDOSQ Line=%d\n",
                  failedLine);
    G().PendingIoErrorText = message;
    FileClose(fileNumber);
    RtFatalError(9);
    return false;
}

void BuildIndex() {
    EngineGlobals& g = G();
    WalkTablesChanged();
    std::int32_t fileNumber = OpenList("524");
    if (fileNumber == 0) {
        g.KeyListIndexed = 0;
        return;
    }
    g.KeyListIndexed = -1;
    std::int32_t count = FileLof(fileNumber) / kRecordBytes;
    for (std::int32_t i = 1; i <= 14; ++i) {
        std::int32_t n = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * count / 15);
        g.KeyListRecordNumbers[static_cast<std::size_t>(i)] = n;
        if (!ReadRecordAt(fileNumber, n, g.KeyListEntries[static_cast<std::size_t>(i)],
                          kIndexSeekLine, kIndexReadLine)) {
            g.KeyListIndexed = 0;
            return;
        }
    }
    g.KeyListRecordNumbers[0] = 0;
    g.KeyListEntries[0] = Str(kKeyBytes, '0') + " R0";
    g.KeyListRecordNumbers[15] = count + 1;
    g.KeyListEntries[15] = Str(kKeyBytes, '9') + " R0";
    FileClose(fileNumber);
}

// A match is a record whose key is q, or a record marked "1" whose next record sorts above q.
// The records bracketing q are found by halving the slice of the file that the index gives;
// the slice bounds that stand for the start and the end of the file are never records.
bool Lookup(const Str& q) {
    const EngineGlobals& g = G();
    std::size_t i = 1;
    while (i < 16 && !(StrLessEq(g.KeyListEntries[i - 1], q) && StrLessEq(q, g.KeyListEntries[i])))
        ++i;
    // A key outside the sampled bounds cannot be in the list.
    if (i >= 16) return false;
    for (std::size_t k : {i - 1, i})
        if (k >= 1 && k <= 14 && StrLeft(g.KeyListEntries[k], kKeyBytes) == q) return true;

    std::int32_t fileNumber = OpenList("-524");
    if (fileNumber == 0) return false;
    const std::int32_t count = FileLof(fileNumber) / kRecordBytes;
    // Invariant: record lo sorts at or below q (lo -1: none does), record hi above it (hi at
    // the end of the file: none does).
    std::int32_t lo = i - 1 >= 1 ? g.KeyListRecordNumbers[i - 1] : -1;
    std::int32_t hi = i <= 14 ? g.KeyListRecordNumbers[i] + 1 : count;
    if (lo > count - 1) lo = count - 1;
    if (hi > count) hi = count;
    Str r;
    for (std::int32_t step = 0; step < kMaxSteps && hi - lo > 1; ++step) {
        std::int32_t mid = lo + (hi - lo) / 2;
        if (!ReadRecordAt(fileNumber, mid, r, kLookupSeekLine, kLookupReadLine)) return false;
        if (StrLessEq(r, q))
            lo = mid;
        else
            hi = mid;
    }
    bool match = false;
    Str lower, upper;
    if (lo >= 0 && !ReadRecordAt(fileNumber, lo, lower, kLookupSeekLine, kLookupReadLine))
        return false;
    if (hi < count && !ReadRecordAt(fileNumber, hi, upper, kLookupSeekLine, kLookupReadLine))
        return false;
    if (lo >= 0 && StrLeft(lower, kKeyBytes) == q) match = true;
    if (hi < count && StrLeft(upper, kKeyBytes) == q) match = true;
    if (lo >= 0 && hi < count && StrLess(lower, q) && lower.back() == '1') match = true;
    FileClose(fileNumber);
    return match;
}

}  // namespace

void KeyListLookup(std::int32_t& mode, const Str& key) {
    if (mode == kKeyListBuildIndex) {
        BuildIndex();
        return;
    }
    if (G().KeyListIndexed && Lookup(key)) mode = 0;
}

}  // namespace zov
