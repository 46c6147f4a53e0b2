#include "record/file_date_fields.h"

#include <sys/stat.h>

#include <algorithm>

#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int32_t kMsgDeleteStatus = 665;
constexpr std::int32_t kDeleteAttempts = 3;
constexpr std::int32_t kDeleteRetryTicks = 19;

// Years 1980 to 1999 count 1 to 20, as day numbers already stored have them.
constexpr std::int32_t kLastOldCenturyCount = 20;

bool EndsInSeparator(const Str& name) {
    const char last = name.back();
    if (last == '/') return true;
    const Str& separator = G().PathSeparator;
    return !separator.empty() && last == separator[0];
}

}  // namespace

namespace {
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
}  // namespace

void RestrictFileToOwner(const Str& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(name.c_str(), kOwnerOnly);
}

void DeleteFileRetry(const Str& name) {
    if (name.empty() || EndsInSeparator(name)) return;
    for (std::int32_t attempt = 1; attempt <= kDeleteAttempts; ++attempt) {
        Str resolved = name;
        std::int32_t status = 0;
        FileCheckExists(resolved, status);
        if (status != 0) return;
        FileKill(resolved.c_str());
        const std::int32_t error = ErrTakeFlag();
        if (G().TraceLevel != 0)
            ShowStatus(MsgText(kMsgDeleteStatus) + resolved + StrFromInt(error));
        if (error == 0) return;
        if (attempt == kDeleteAttempts) return;
        Str key;
        KbdWaitKey(kDeleteRetryTicks, key, 1);
    }
}

void FindTableFile(Str& name, std::int32_t& kind) {
    const auto& g = G();
    const Str code = name;
    const Str stem = g.DataDirectory + StrLeft(FileDirectoryBase(), 3);
    kind = kTableFile;
    name = stem + "TABLE." + code;
    if (FileExists(name)) return;
    name = stem + "DATAB." + code;
    kind = FileExists(name) ? kDownloadedTableFile : kNoTableFile;
}

void DateToDayNumber(const Str& date, std::int32_t& dayOfYear, std::int32_t& dayNumber) {
    MMDDYYToDayNumber(DateToMMDDYY(date), dayOfYear, dayNumber);
}

void MMDDYYToDayNumber(const Str& mmddyy, std::int32_t& dayOfYear, std::int32_t& dayNumber) {
    // Two digits, the common case, are read in place; anything else as StrValInt reads it.
    const auto part = [&mmddyy](std::int32_t start) {
        const std::size_t i = static_cast<std::size_t>(start - 1);
        if (i + 2 <= mmddyy.size() && IsDigit(mmddyy[i]) && IsDigit(mmddyy[i + 1]))
            return (mmddyy[i] - '0') * 10 + (mmddyy[i + 1] - '0');
        return StrValInt(StrMid(mmddyy, start, 2));
    };
    const std::int32_t m = part(1), d = part(3), y = part(5);

    dayOfYear = d + 30 * m + (55 * m + 110) / 100 - 31;
    if (m > 2) dayOfYear -= (y % 4 == 0) ? 1 : 2;

    if (y >= 80) {
        const std::int32_t n = y - 79;
        dayNumber = 365 * n + (n - 1) / 4 + dayOfYear;
        return;
    }
    // From 2000 on the leap days are counted as they fall, and the count goes on from
    // 31 December 1999 (the count of 1999 plus its 365 days).
    const std::int32_t end1999 = 365 * kLastOldCenturyCount + (kLastOldCenturyCount - 1) / 4 + 365;
    const std::int32_t leapDaysBefore = y == 0 ? 0 : (y - 1) / 4 + 1;  // 2000, 2004, ... before y
    dayNumber = end1999 + 365 * y + leapDaysBefore + dayOfYear;
}

void NextCardTypeSlot(std::int32_t& flag, std::int32_t& slot, std::int32_t& position) {
    const Str& processors = G().DataFileLetters;
    flag = -1;
    for (;;) {
        ++position;
        if (position == 5)
            position = 8;
        else if (position >= 13)  // also from a position past the table, which never ends
            position = 5;
        slot = position - 1;
        if (position == 5) return;
        const std::int32_t code = StrCharCodeAt(processors, position);
        if (code != ' ' && code != 0) return;
    }
}

void StoreFieldByCode(const Str& value, std::int32_t& stored, std::int32_t& highestIndex,
                      const Str& fieldCode) {
    auto& g = G();
    const std::int32_t wasStored = stored;
    stored = 0;
    const std::int32_t index = CodeListIndex(fieldCode);
    if (index < 0 || index >= static_cast<std::int32_t>(g.FieldValueArray.size())) {
        g.CurrentField = 0;
    } else {
        g.CurrentField = index;
        g.FieldValueArray[static_cast<std::size_t>(index)] = value;
        highestIndex = std::max(highestIndex, index);
        stored = -1;
    }
    if (wasStored != 0) g.CardholderName = " " + fieldCode + g.ColonText + value + g.CardholderName;
}

}  // namespace zov
