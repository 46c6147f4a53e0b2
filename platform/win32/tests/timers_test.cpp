#include "win32/timers.h"

#include <gtest/gtest.h>

#include "win32/clock.h"

namespace {

class TimersTest : public ::testing::Test {
  protected:
    void SetUp() override { win32::clock::use_manual({2026, 1, 2, 10, 0, 0, 5}); }
    void TearDown() override { win32::clock::use_real(); }
};

TEST_F(TimersTest, RunsEachPeriodOnTheClockUntilKilled) {
    int a = 0, b = 0;
    const auto ta = win32::timers::set_timer(500, [&] { ++a; });
    const auto tb = win32::timers::set_timer(3000, [&] { ++b; });
    EXPECT_EQ(500, win32::timers::next_due_ms());
    EXPECT_EQ(0, win32::timers::run_due());
    for (int i = 0; i < 6; ++i) {
        win32::clock::advance_ms(500);
        win32::timers::run_due();
    }
    EXPECT_EQ(6, a);
    EXPECT_EQ(1, b);
    // A late timer runs once, not once per missed period.
    win32::clock::advance_ms(5000);
    EXPECT_EQ(2, win32::timers::run_due());
    EXPECT_EQ(7, a);
    EXPECT_TRUE(win32::timers::kill_timer(ta));
    EXPECT_FALSE(win32::timers::kill_timer(ta));
    win32::clock::advance_ms(500);
    win32::timers::run_due();
    EXPECT_EQ(7, a);
    win32::timers::kill_timer(tb);
    EXPECT_EQ(-1, win32::timers::next_due_ms());
}

TEST_F(TimersTest, ATimerKilledByAnotherInTheSameRunDoesNotRun) {
    int ran = 0;
    win32::timers::TimerId second = 0;
    const auto first = win32::timers::set_timer(100, [&] { win32::timers::kill_timer(second); });
    second = win32::timers::set_timer(100, [&] { ++ran; });
    win32::clock::advance_ms(100);
    EXPECT_EQ(1, win32::timers::run_due());
    EXPECT_EQ(0, ran);
    win32::timers::kill_timer(first);
}

}  // namespace
