#include "hostmsg/merchant_schedule.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "config/set_file_options.h"
#include "hostmsg/prompts_options.h"
#include "record/amounts_dates.h"
#include "record/file_names.h"
#include "record/status.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// Days since 1 March of year 0 of a civil date; a day past the end of its month runs on into the
// next month.
std::int64_t DayCount(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    return 365 * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day;
}

// The day count of an entry's due day: the entry only keeps its day of the month, and one written
// on a later day than today's was written in the month before.
std::int64_t DueDayCount(const Str& todayKey, std::int32_t writtenDay, bool nextDay) {
    std::int64_t year = 2000 + StrValInt(StrLeft(todayKey, 2)),
                 month = StrValInt(StrMid(todayKey, 3, 2));
    const std::int32_t today = StrValInt(StrRight(todayKey, 2));
    if (writtenDay > today && --month < 1) {
        month = 12;
        --year;
    }
    return DayCount(year, month, writtenDay) + (nextDay ? 1 : 0);
}

constexpr std::size_t kEntryMinLength = 10;  // four two-character numbers and a name

Str FileOf(std::int32_t message) {
    Str name = StrFromIntPlain(-message);
    ExpandMessageText(name, 0, kDirData);
    return name;
}

std::vector<Str> ReadLines(const Str& path) {
    std::vector<Str> lines;
    Str name = path;
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return lines;
    while (FileEof(number) == 0) {
        Str line;
        std::int32_t item = 1;
        FileReadItem(number, line, item);
        lines.push_back(line);
    }
    FileClose(number);
    return lines;
}

// Writes the lines to the work file and puts it in place of the schedule; the schedule is left
// untouched unless every byte reached the disk.
void ReplaceSchedule(const std::vector<Str>& lines) {
    Str work = FileOf(kMsgScheduleWorkFile);
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(work, mode, number, status);
    if (status != 0) return;
    long expected = 0;
    for (const Str& line : lines) {
        std::int32_t quote = 0;
        FilePrintLine(number, line, quote);
        expected += static_cast<long>(line.size()) + 2;  // and its CR LF
    }
    bool complete = false;
    if (std::FILE* s = FileStream(number))
        complete = std::fflush(s) == 0 && std::ftell(s) == expected && ::fsync(::fileno(s)) == 0;
    FileClose(number);
    if (!complete) {
        FileKill(work.c_str());
        return;
    }
    RenameFileReplace(work, FileOf(kMsgScheduleFile), status);
}

Str NameOf(const Str& line) { return StrMidFrom(line, 9); }

Str NewLine(const Str& name) {
    const EngineGlobals& g = G();
    Str now;
    return StrZeroPadInt(g.SettleHour, 2) + StrZeroPadInt(g.OptionsField2Mode, 2) +
           StrLeft(TimeToKey(now), 2) + StrRight(DateToKey(DateTextLocal()), 2) + name;
}

}  // namespace

void MerchantScheduleFile(std::int32_t& mode, Str& name, std::int32_t& number3,
                          std::int32_t& number4, std::int32_t& number5) {
    const Str schedule = FileOf(kMsgScheduleFile);
    if (mode == kScheduleEmpty) {
        Str path = schedule;
        std::int32_t open = kOpenWrite, number = 0, status = 0;
        FileOpen(path, open, number, status);
        if (status == 0) FileClose(number);
        return;
    }
    const std::vector<Str> lines = ReadLines(schedule);
    const Str key = StrUpper(name);

    if (mode == kScheduleUpdate || mode == kScheduleDelete) {
        const Str fresh = mode == kScheduleUpdate ? NewLine(name) : Str();
        std::vector<Str> kept;
        bool placed = false;
        for (const Str& line : lines) {
            if (line.size() < kEntryMinLength) continue;
            const Str entry = StrUpper(NameOf(line));
            if (entry == key) {
                if (mode == kScheduleUpdate && !placed) {
                    kept.push_back(StrLeft(fresh, 4) + StrMidFrom(line, 5));
                    placed = true;
                }
                continue;
            }
            if (mode == kScheduleUpdate && !placed && key < entry) {
                kept.push_back(fresh);
                placed = true;
            }
            kept.push_back(line);
        }
        if (mode == kScheduleUpdate && !placed) kept.push_back(fresh);
        ReplaceSchedule(kept);
        if (mode == kScheduleUpdate) return;
    }

    // Modes 2 (after the delete), 3 and 4: the first entry after name.
    for (const Str& line : lines) {
        if (line.size() < kEntryMinLength || !(key < StrUpper(NameOf(line)))) continue;
        mode = StrValInt(StrLeft(line, 2));
        number3 = StrValInt(StrMid(line, 3, 2));
        number4 = StrValInt(StrMid(line, 5, 2));
        number5 = StrValInt(StrMid(line, 7, 2));
        name = NameOf(line);
        return;
    }
    name.clear();
    mode = 0;
}

void MerchantRotation(std::int32_t& flag) {
    EngineGlobals& g = G();
    Str now;
    const std::int32_t hour = StrValInt(StrLeft(TimeToKey(now), 2)) + 1;
    const Str todayKey = DateToKey(DateTextLocal());
    const std::int32_t day = StrValInt(StrRight(todayKey, 2));
    const std::int64_t todayCount = DueDayCount(todayKey, day, false);
    const std::int32_t given = flag;
    flag = 0;
    if (g.ReplyAsReceivedSwitch != 0 || g.RotationHour == hour) return;
    ShowStatus("NextMer:" + g.ScheduledMerchant + StrFromInt(g.RotationHour) + StrFromInt(hour) +
               StrFromInt(day));
    bool failed = false;
    // Every pass moves on in the sorted schedule or deletes an entry, so the walk ends.
    for (;;) {
        std::int32_t working = failed ? kScheduleDelete : kScheduleNext, option = 0, written = 0,
                     writtenDay = 0;
        failed = false;
        MerchantScheduleFile(working, g.ScheduledMerchant, option, written, writtenDay);
        if (g.ScheduledMerchant.empty()) {
            g.RotationHour = hour;
            if (!g.HomeSetFileText.empty()) {
                Str home = g.HomeSetFileText;
                g.HomeSetFileText.clear();
                SetFileLoad()(home);
            }
            return;
        }
        const std::int32_t dueHour = working + 1;
        const std::int64_t dueDay = DueDayCount(todayKey, writtenDay, dueHour < written + 1);
        if (dueHour < 1 || todayCount * 100 + hour < dueDay * 100 + dueHour) continue;
        flag = -1;
        if (given != 0) return;
        if (g.HomeSetFileText.empty()) g.HomeSetFileText = g.CurrentSetFileName;
        Str selector = g.ScheduledMerchant;
        SetFileLoad()(selector);
        if (selector.size() == 1 && selector[0] == kSelectMissing) {
            flag = 1;
            failed = true;
            continue;
        }
        return;
    }
}

}  // namespace zov
