// The hub's routines: setup ids, statistics lines, text compares and the automatic schedule on
// the platform clock.
#include <gtest/gtest.h>

#include <string>

#include "base/buffers.h"
#include "plugin_builder/plugin_builder.h"
#include "routines/hub_routines.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "startup/startup.h"
#include "tests/hub_fixture.h"

namespace orlen::testing {
namespace {

TEST_F(HubTest, TheFreeIdIsTheFirstGapFrom128) {
    CSetupFile& file = SetupFile();
    Byte merchant[kMerchantRecordSize] = {};
    for (std::int16_t id : {128, 129, 131}) file.PutResource(merchant, "MerC", id, sizeof merchant, "");
    EXPECT_EQ(FindFreeId(file, FourCC("MerC")), 130);
    EXPECT_EQ(FindFreeId(file, FourCC("Zzzz")), 128);
    CSetupFile closed;
    EXPECT_EQ(FindFreeId(closed, FourCC("MerC")), 0);
}

TEST_F(HubTest, StatisticsAreRightAlignedLines) {
    EXPECT_EQ(StatisticLine(42, 45), "      42 Total calls.");
    ResetHubStatistics();
    AddHubStatistic(kStatCalls, 2);
    AddHubStatistic(kStatCallTicks, 2 * 60 * 90);
    AddHubStatistic(kStatTransactions, 7);
    EXPECT_EQ(AverageCallSeconds(), 90);
    EXPECT_EQ(AverageTransactionsPerCall(), 3);
    host.lines.clear();
    WriteStatistics();
    ASSERT_EQ(host.lines.size(), 7u);
    EXPECT_EQ(host.lines[0], "Orlenta*Hub Statistics:");
    EXPECT_EQ(host.lines[2], "       2 Total calls.");
    ResetHubStatistics();
    EXPECT_EQ(AverageCallSeconds(), 0);
}

TEST_F(HubTest, LengthPrefixedTextsCompareByCharacterThenLength) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {{"abc", "abd", -1}, {"abd", "abc", 1}, {"abc", "abcd", -1},
                          {"", "", 0},        {"x", "x", 0},     {"b", "abc", 1}};
    for (const Case& c : cases) {
        const int got = ComparePStr(P(c.a), P(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_EQ(ComparePStr(P("abc"), P("abcd")), -1);
}

TEST_F(HubTest, LogLinesShowControlBytesAsBlanks) {
    HubLogLine(std::string("===> M\x01\x1E" "2"));
    EXPECT_EQ(host.lines.back(), "===> M  2");
}

TEST(HubScheduleTest, WholeTimestampsDecide) {
    const auto at = [](int y, int mo, int d, int h, int mi) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        return t;
    };
    const std::tm lateDec = at(2026, 12, 31, 23, 59);
    EXPECT_TRUE(ScheduleIsDue(at(2027, 1, 1, 0, 0), lateDec));
    EXPECT_TRUE(ScheduleIsDue(lateDec, lateDec));
    EXPECT_FALSE(ScheduleIsDue(at(2026, 12, 31, 23, 58), lateDec));
    EXPECT_TRUE(ScheduleIsDue(at(2026, 2, 1, 0, 0), at(2026, 1, 31, 23, 59)));
    EXPECT_FALSE(ScheduleIsDue(at(2025, 12, 31, 23, 59), at(2026, 1, 1, 0, 0)));
}

TEST_F(HubTest, ASettleScheduledLateOnTheLastDayRunsAfterMidnight) {
    Byte* admin = ServerSettings();
    SetWord(admin, kHubAdminAutoMode, kAutoModeSettle);
    SetWord(admin, kHubAdminAutoHour, 23);
    SetWord(admin, kHubAdminAutoMinute, 59);
    win32::clock::use_manual({2026, 12, 31, 12, 0, 0, 0});
    ScheduleAutomaticBatchClose(admin);
    ASSERT_NE(Station("WS1")->TakeBatch(), nullptr);
    while (CListItem* item = HubQueue().PopFirst()) delete item;
    host.lines.clear();
    win32::clock::use_manual({2027, 1, 1, 0, 0, 30, 0});
    EXPECT_TRUE(CheckAutomaticBatchSchedule(admin));
    ASSERT_EQ(HubQueue().Count(), 1);
    EXPECT_EQ(static_cast<HubQueueItem*>(HubQueue().First())->kind, kQueueSettleAll);
    EXPECT_TRUE(host.Logged("Next automatic batch settle scheduled for 01/01/27  23:59:00"));
    // Not again until then.
    EXPECT_FALSE(CheckAutomaticBatchSchedule(admin));

    SetWord(admin, kHubAdminAutoMode, 1);
    host.lines.clear();
    win32::clock::use_manual({2027, 1, 2, 0, 0, 30, 0});
    EXPECT_FALSE(CheckAutomaticBatchSchedule(admin));
    EXPECT_TRUE(host.lines.empty());
}

}  // namespace
}  // namespace orlen::testing
