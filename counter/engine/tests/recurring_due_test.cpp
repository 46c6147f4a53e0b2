#include "hostmsg/recurring_due.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine_fixture.h"
#include "runtime/engine_globals.h"

namespace zov {
namespace {

struct RecurringDue : testing::EngineTest {
    // The schedule in fields 4 to 7, so that the first-field argument is exercised.
    std::int32_t Due(const char* planned, const char* start, const char* frequency,
                     const char* made, const char* today) {
        auto& g = G();
        g.TodayText = today;
        g.FieldValueArray[4] = planned;
        g.FieldValueArray[5] = start;
        g.FieldValueArray[6] = frequency;
        g.FieldValueArray[7] = made;
        std::int32_t result = 99;
        RecurringPaymentDue(4, result);
        return result;
    }
};

TEST_F(RecurringDue, DecidesByFrequencyAndPaymentsMade) {
    struct Case {
        const char* what;
        const char* planned;
        const char* start;
        const char* frequency;
        const char* made;
        const char* today;
        std::int32_t due;
    } cases[] = {
        {"weekly, 14 days, one made", "10", "12/12/26", "W", "1", "12-26-2026", -1},
        {"weekly, 13 days, one made", "10", "12/13/26", "w", "1", "12-26-2026", 0},
        {"every 10 days, ten across a leap day", "10", "02/25/28", "10", "0", "03-06-2028", -1},
        {"every 10 days, nine without one", "10", "02/25/27", "10", "0", "03-06-2027", 0},
        {"all payments made", "3", "01/01/26", "1", "3", "12-26-2026", 0},
        {"no limit", "999", "05/01/25", "1", "500", "12-26-2026", -1},
        {"monthly, day not yet come", "12", "11/20/26", "M", "0", "12-10-2026", 0},
        {"monthly, on the day", "12", "11/20/26", "M", "0", "12-20-2026", -1},
        {"monthly, one already made", "12", "11/20/26", "M", "1", "12-20-2026", 0},
        {"monthly, across the year", "12", "12/05/25", "M", "0", "01-05-2026", -1},
        {"quarterly in lower case", "4", "09/26/26", "q", "0", "12-26-2026", -1},
        {"quarterly, two months", "4", "10/26/26", "Q", "0", "12-26-2026", 0},
        {"yearly", "5", "12/26/25", "Y", "0", "12-26-2026", -1},
        {"half-yearly, five months", "5", "07/26/26", "H", "0", "12-26-2026", 0},
        {"every two months", "5", "10/26/26", "B", "0", "12-26-2026", -1},
        {"twice a month, late start, early today", "24", "11/20/26", "S", "0", "12-10-2026", 0},
        {"twice a month, late start, late today", "24", "11/20/26", "S", "0", "12-20-2026", -1},
        {"twice a month, early start", "24", "11/01/26", "S", "1", "12-16-2026", -1},
        {"twice a month, early start, both made", "24", "11/01/26", "S", "2", "12-16-2026", 0},
        {"no start date", "12", "", "M", "0", "12-26-2026", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.due, Due(c.planned, c.start, c.frequency, c.made, c.today));
    }
}

TEST_F(RecurringDue, TodayIsReadInTheConfiguredDateOrder) {
    G().FormatSettings[30] = "1";  // day first
    EXPECT_EQ(-1, Due("10", "12/12/26", "W", "1", "26-12-2026"));
    EXPECT_EQ(0, Due("12", "11/20/26", "M", "0", "10-12-2026"));
    G().FormatSettings[30] = "2";  // year first
    EXPECT_EQ(-1, Due("12", "11/20/26", "M", "0", "2026-12-20"));
}

TEST_F(RecurringDue, FieldsOutsideTheRecordAreNotDue) {
    std::int32_t result = 99;
    RecurringPaymentDue(25, result);
    EXPECT_EQ(0, result);
}

}  // namespace
}  // namespace zov
