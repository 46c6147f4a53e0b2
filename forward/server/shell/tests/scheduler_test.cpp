#include "shell/scheduler.h"

#include <gtest/gtest.h>

#include <string>

#include "win32/clock.h"

namespace {

struct Scheduler : ::testing::Test {
    fwd::CSchedulerWnd scheduler;
    std::string ran;
    // 10:00:00.400 of the manual clock.
    void SetUp() override { win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3}, 5400); }
    void TearDown() override { win32::clock::use_real(); }
    void Add(char name, std::int64_t delay, int kind = fwd::kTaskOrdinary) {
        scheduler.Schedule(kind, delay, [this, name] { ran += name; });
    }
};

TEST_F(Scheduler, TasksRunInDueOrderAndTheNewestFirstOnEqualTimes) {
    Add('a', 300);
    Add('b', 100);
    Add('c', 300);
    scheduler.Tick();
    EXPECT_EQ("", ran);
    win32::clock::advance_ms(99);
    scheduler.Tick();
    EXPECT_EQ("", ran);  // due at .500 of the same second: not at .499
    win32::clock::advance_ms(1);
    scheduler.Tick();
    EXPECT_EQ("b", ran);
    win32::clock::advance_ms(250);
    scheduler.Tick();
    EXPECT_EQ("bca", ran);
    EXPECT_EQ(0u, scheduler.size());
}

TEST_F(Scheduler, ATaskMayScheduleOneDueAtOnceAndItRunsInTheSameTick) {
    scheduler.Schedule(fwd::kTaskOrdinary, 0, [this] {
        ran += 'x';
        Add('y', 0);
        Add('z', 50);
    });
    scheduler.Tick();
    EXPECT_EQ("xy", ran);
    EXPECT_EQ(1u, scheduler.size());
}

TEST_F(Scheduler, RemovingOrdinaryTasksKeepsTheStopCheck) {
    Add('a', 0);
    Add('s', 0, fwd::kTaskOutlivesStop);
    Add('b', 1000);
    scheduler.RemoveKind(fwd::kTaskOrdinary);
    win32::clock::advance_ms(2000);
    scheduler.Tick();
    EXPECT_EQ("s", ran);
}

}  // namespace
