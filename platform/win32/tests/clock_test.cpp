#include "win32/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace win32;

struct ManualClock : testing::Test {
    void SetUp() override { clock::use_manual({2026, 12, 31, 23, 59, 58, 0}); }
    void TearDown() override { clock::use_real(); }
};

TEST_F(ManualClock, TicksAre182PerTenSeconds) {
    EXPECT_EQ(0, clock::ticks());
    clock::advance_ms(10000);
    EXPECT_EQ(182, clock::ticks());
    clock::sleep_ms(55);  // a wait only moves a manual clock
    EXPECT_EQ(10055, clock::elapsed_ms());
}

TEST_F(ManualClock, TicksDoNotOverflowAfterHours) {
    clock::advance_ms(30LL * 24 * 3600 * 1000);  // a month of process time
    EXPECT_EQ(30LL * 24 * 3600 * 182 / 10, clock::ticks());
}

TEST_F(ManualClock, LocalTimeFollowsTheClockAcrossAYear) {
    auto t = clock::local_now();
    EXPECT_EQ(2026, t.year);
    EXPECT_EQ(58, t.second);
    EXPECT_EQ(4, t.weekday);  // a Thursday
    clock::advance_ms(3000);
    t = clock::local_now();
    EXPECT_EQ(2027, t.year);
    EXPECT_EQ(1, t.month);
    EXPECT_EQ(1, t.day);
    EXPECT_EQ(0, t.hour);
    EXPECT_EQ(1, t.second);
}

}  // namespace

namespace {

TEST_F(ManualClock, WaitsRunTheHookBeforeMovingOn) {
    std::vector<std::int64_t> seen;
    win32::clock::set_manual_wait_hook([&] { seen.push_back(win32::clock::elapsed_ms()); });
    win32::clock::sleep_ms(10);
    win32::clock::sleep_ms(0);  // no wait, no hook
    win32::clock::sleep_ms(5);
    win32::clock::set_manual_wait_hook(nullptr);
    win32::clock::sleep_ms(5);
    EXPECT_EQ((std::vector<std::int64_t>{0, 10}), seen);
    EXPECT_EQ(20, win32::clock::elapsed_ms());
}

}  // namespace

namespace {

using win32::clock::LocalDateTime;

bool SameTime(const LocalDateTime& a, const std::tm& b) {
    return a.year == b.tm_year + 1900 && a.month == b.tm_mon + 1 && a.day == b.tm_mday &&
           a.hour == b.tm_hour && a.minute == b.tm_min && a.second == b.tm_sec &&
           a.weekday == b.tm_wday;
}

// The real clock's reading against the C library's own conversion of the seconds just before
// and just after it, in the zone now set.
::testing::AssertionResult ReadsAsTheLibrary() {
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = win32::clock::local_now();
    const std::time_t after = std::time(nullptr);
    ::tzset();  // after the reading: the clock must take the zone in by itself
    for (std::time_t t = before; t <= after; ++t) {
        std::tm expected{};
        localtime_r(&t, &expected);
        if (SameTime(now, expected)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "local_now gave " << now.hour << ":" << now.minute
                                         << ":" << now.second << " on day " << now.day;
}

// Restores the TZ variable (and the library's zone) as the test found them.
struct ZoneVariable : testing::Test {
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        had = zone != nullptr;
        if (had) saved = zone;
    }
    void TearDown() override {
        if (had)
            ::setenv("TZ", saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        win32::clock::use_real();
    }
    bool had = false;
    std::string saved;
};

TEST_F(ZoneVariable, LocalTimeFollowsAZoneChangeWithinTheSecond) {
    // Zones written out in full, so that no zone database is needed; each pair of readings
    // falls within one second nearly always, where a kept conversion would be stale.
    for (const char* zone : {"UTC0", "JST-9", "UTC0", "NST+3:30", "<-0130>+1:30"}) {
        ::setenv("TZ", zone, 1);
        EXPECT_TRUE(ReadsAsTheLibrary()) << zone;
        EXPECT_TRUE(ReadsAsTheLibrary()) << zone;
    }
    // Zone texts too long to be kept, alike in their first 64 characters.
    const std::string longName = "<" + std::string(70, 'A') + ">";
    for (const std::string& zone : {longName + "-9", longName + "-3", std::string("JST-9")}) {
        ::setenv("TZ", zone.c_str(), 1);
        EXPECT_TRUE(ReadsAsTheLibrary()) << zone;
        EXPECT_TRUE(ReadsAsTheLibrary()) << zone;
    }
    ::unsetenv("TZ");
    EXPECT_TRUE(ReadsAsTheLibrary()) << "TZ unset";
    ::setenv("TZ", "", 1);  // set but empty is another zone than unset
    EXPECT_TRUE(ReadsAsTheLibrary()) << "TZ empty";
}

TEST_F(ZoneVariable, LocalTimeFollowsTheZoneWhateverElseTheEnvironmentGoesThrough) {
    // The variable found again after others come and go before and after it, and a zone put in
    // by the caller's own buffer followed when the buffer changes.
    ::setenv("TZ", "JST-9", 1);
    EXPECT_TRUE(ReadsAsTheLibrary());
    ::setenv("ZOV_CLOCK_TEST_AFTER", "1", 1);
    EXPECT_TRUE(ReadsAsTheLibrary());
    ::unsetenv("TZ");
    EXPECT_TRUE(ReadsAsTheLibrary()) << "removed";
    ::setenv("TZ", "NST+3:30", 1);  // now behind the other one
    EXPECT_TRUE(ReadsAsTheLibrary());
    ::unsetenv("ZOV_CLOCK_TEST_AFTER");
    EXPECT_TRUE(ReadsAsTheLibrary()) << "moved down";
    ::setenv("TZ", "UTC0", 1);
    EXPECT_TRUE(ReadsAsTheLibrary()) << "replaced";
    static char own[] = "TZ=JST-9";
    ::putenv(own);
    EXPECT_TRUE(ReadsAsTheLibrary()) << own;
    own[7] = '5';  // "TZ=JST-5", changed in place
    EXPECT_TRUE(ReadsAsTheLibrary()) << own;
    ::unsetenv("TZ");
    ::setenv("ZOV_CLOCK_TEST_AFTER", "2", 1);
    EXPECT_TRUE(ReadsAsTheLibrary()) << "none";
    ::setenv("TZ", "JST-9", 1);
    EXPECT_TRUE(ReadsAsTheLibrary()) << "added";
    ::unsetenv("ZOV_CLOCK_TEST_AFTER");
}

TEST_F(ZoneVariable, LocalTimeFollowsTheClockAcrossSecondsAndClocks) {
    ::setenv("TZ", "JST-9", 1);
    EXPECT_TRUE(ReadsAsTheLibrary());
    // The manual clock, in the same zone and second, reads its own time.
    win32::clock::use_manual({2026, 2, 28, 23, 59, 59, 0});
    auto t = win32::clock::local_now();
    EXPECT_EQ(59, t.second);
    win32::clock::advance_ms(999);
    t = win32::clock::local_now();
    EXPECT_EQ(59, t.second);
    EXPECT_EQ(28, t.day);
    win32::clock::advance_ms(1);
    t = win32::clock::local_now();
    EXPECT_EQ(3, t.month);
    EXPECT_EQ(1, t.day);
    EXPECT_EQ(0, t.hour);
    EXPECT_EQ(0, t.second);
    EXPECT_EQ(0, t.weekday);  // a Sunday
    // Back on the real clock the reading is the real time again.
    win32::clock::use_real();
    EXPECT_TRUE(ReadsAsTheLibrary());
    // A manual clock set to the very second the real clock just read, nine hours off.
    const std::time_t real = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&real, &utc);
    win32::clock::use_manual({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                              utc.tm_min, utc.tm_sec, utc.tm_wday});
    EXPECT_TRUE(SameTime(win32::clock::local_now(), utc));
    win32::clock::use_real();
    ::setenv("TZ", "UTC0", 1);
    EXPECT_TRUE(ReadsAsTheLibrary());
}

}  // namespace
