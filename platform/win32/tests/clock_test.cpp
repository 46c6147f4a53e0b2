#include "win32/clock.h"

#include <gtest/gtest.h>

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
