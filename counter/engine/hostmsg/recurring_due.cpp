#include "hostmsg/recurring_due.h"

#include <cstddef>

#include "record/amounts_dates.h"
#include "record/file_date_fields.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// A date as MMDDYY with its parts.
struct ShortDate {
    Str mmddyy;
    std::int32_t month() const { return StrValInt(StrMid(mmddyy, 1, 2)); }
    Str dayText() const { return StrMid(mmddyy, 3, 2); }
    std::int32_t day() const { return StrValInt(dayText()); }
    std::int32_t year() const { return StrValInt(StrMid(mmddyy, 5, 2)); }
};

// The running day count of a date (DateToDayNumber takes it in the configured order).
std::int32_t DayCount(const ShortDate& date) {
    std::int32_t dayOfYear = 0, dayNumber = 0;
    DateToDayNumber(DateFromMMDDYY(date.mmddyy), dayOfYear, dayNumber);
    return dayNumber;
}

std::int32_t MonthsPerPeriod(char letter) {
    switch (letter) {
        case 'Y':
            return 12;
        case 'H':
            return 6;
        case 'Q':
            return 3;
        case 'B':
            return 2;
        default:
            return 1;
    }
}

}  // namespace

void RecurringPaymentDue(std::int32_t first, std::int32_t& result) {
    const auto& g = G();
    result = 0;
    const auto field = [&](std::int32_t k) -> const Str& {
        static const Str none;
        const std::int32_t i = first + k;
        if (i < 0 || i >= static_cast<std::int32_t>(g.FieldValueArray.size())) return none;
        return g.FieldValueArray[static_cast<std::size_t>(i)];
    };

    const std::int32_t planned = StrValInt(field(0));
    const std::int32_t made = StrValInt(field(3));
    // The start date is written MM/DD/YY in the record; today comes in the configured order.
    const Str& startText = field(1);
    const ShortDate start{StrMid(startText, 1, 2) + StrMid(startText, 4, 2) +
                          StrMid(startText, 7, 2)};
    const ShortDate today{DateToMMDDYY(g.TodayText)};
    const std::int32_t t = DayCount(today), s = DayCount(start);
    // A start that is no date would count from the year 2000: it is not a schedule.
    const bool noStart = start.month() < 1 || start.month() > 12 || s <= 0;
    if ((planned <= made && planned != kUnlimitedPayments) || noStart) return;

    const Str frequency = StrUpper(field(2));
    const char c = frequency.empty() ? '\0' : frequency[0];
    if (c == 'S' && s < 15) return;

    const std::int32_t days = c == 'W' ? 7 : StrValInt(frequency);
    if (days != 0) {
        result = (t - s) / days - made > 0 ? -1 : 0;
        return;
    }

    std::int32_t months = (today.year() - start.year()) * 12 + today.month() - start.month();
    Str startDay = StrMid(startText, 4, 2);
    if (c == 'S') {
        months *= 2;
        const bool lateStart = StrGreaterText(startDay, "15") != 0;
        const bool earlyToday = today.day() < 15;
        if (lateStart && earlyToday)
            months -= 2;
        else if (lateStart || earlyToday)
            months -= 1;
        startDay.clear();
    }
    const std::int32_t due = months / MonthsPerPeriod(c) - made;
    if (due <= 0 || (due == 1 && StrGreater(startDay, today.dayText()) != 0)) return;
    result = -1;
}

}  // namespace zov
