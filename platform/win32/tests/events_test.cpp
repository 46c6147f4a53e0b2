#include "win32/events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32/clock.h"

namespace {

struct ManualClock {
    ManualClock() { win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5}); }
    ~ManualClock() { win32::clock::use_real(); }
};

TEST(Events, ManualEventsStaySignalledAutoEventsAreTakenOnce) {
    win32::Event manual(true, false), automatic(false, true);
    EXPECT_EQ(win32::wait_for_one(manual, 0), win32::kWaitTimeout);
    manual.Set();
    EXPECT_EQ(win32::wait_for_one(manual, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::wait_for_one(manual, 0), win32::kWaitObject0);
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
    EXPECT_EQ(win32::wait_for_one(automatic, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::wait_for_one(automatic, 0), win32::kWaitTimeout);
    automatic.Set();
    automatic.Set();  // setting twice is still one signal
    EXPECT_EQ(win32::wait_for_one(automatic, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::wait_for_one(automatic, 0), win32::kWaitTimeout);
}

// Setters and takers on other threads: every signal wakes a blocked waiter (a lost wake-up hangs
// the test), and an auto-reset event is taken once per signal.
TEST(Events, NoSignalIsLostBetweenThreads) {
    win32::Event ping(false, false), pong(false, false), manual(true, false);
    constexpr int kRounds = 20000;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (win32::wait_for_one(ping, win32::kInfinite) != win32::kWaitObject0) return;
            if (i % 2) {
                manual.Set();
                manual.Reset();
            }
            pong.Set();
        }
    });
    int rounds = 0;
    for (; rounds < kRounds; ++rounds) {
        ping.Set();
        win32::Waitable* both[] = {&manual, &pong};
        int got = win32::wait_for_any(both, win32::kInfinite);
        while (got == 0) got = win32::wait_for_any(both, win32::kInfinite);
        if (got != 1) break;
    }
    other.join();
    EXPECT_EQ(rounds, kRounds);
    EXPECT_EQ(win32::wait_for_one(pong, 0), win32::kWaitTimeout);
    EXPECT_EQ(win32::wait_for_one(ping, 0), win32::kWaitTimeout);
}

TEST(Events, AWaitOnManyGivesTheFirstSignalledObject) {
    win32::Event a(true, false), b(false, false), c(true, false);
    b.Set();
    c.Set();
    win32::Waitable* all[] = {&a, &b, &c};
    EXPECT_EQ(win32::wait_for_any(all, 0), 1);
    EXPECT_EQ(win32::wait_for_any(all, 0), 2);
    EXPECT_EQ(win32::wait_for_any({}, 0), win32::kWaitFailed);
}

TEST(Events, AThreadHandleIsSignalledOnceItsRoutineHasReturned) {
    win32::Event go(true, false);
    win32::Thread thread([&] {
        win32::wait_for_one(go, win32::kInfinite);
        return 7u;
    });
    EXPECT_EQ(thread.ExitCode(), 259u);
    EXPECT_EQ(win32::wait_for_one(thread, 0), win32::kWaitTimeout);
    go.Set();
    EXPECT_EQ(win32::wait_for_one(thread, win32::kInfinite), win32::kWaitObject0);
    EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(Events, UnderTheManualClockAWaitMovesTheClockToItsDeadlineOrTheNextTimer) {
    ManualClock clock;
    win32::Event never(true, false);
    const std::int64_t start = win32::clock::elapsed_ms();
    EXPECT_EQ(win32::wait_for_one(never, 2000), win32::kWaitTimeout);
    EXPECT_EQ(win32::clock::elapsed_ms() - start, 2000);

    win32::WaitableTimer periodic(false);
    periodic.Set(30000, 1000);
    win32::Waitable* both[] = {&never, &periodic};
    EXPECT_EQ(win32::wait_for_any(both, win32::kInfinite), 1);
    EXPECT_EQ(win32::clock::elapsed_ms() - start, 32000);
    EXPECT_EQ(win32::wait_for_any(both, 0), win32::kWaitTimeout);
    // Late by 2.5 periods: one signal, due again a period after the last due time.
    win32::clock::advance_ms(2500);
    EXPECT_EQ(win32::wait_for_any(both, 0), 1);
    EXPECT_EQ(win32::wait_for_any(both, 0), win32::kWaitTimeout);
    EXPECT_EQ(win32::wait_for_any(both, win32::kInfinite), 1);
    EXPECT_EQ(win32::clock::elapsed_ms() - start, 35000);

    win32::WaitableTimer once(true);
    once.Set(500);
    EXPECT_EQ(win32::wait_for_one(once, 100), win32::kWaitTimeout);
    EXPECT_EQ(win32::wait_for_one(once, 1000), win32::kWaitObject0);
    EXPECT_EQ(win32::wait_for_one(once, 0), win32::kWaitObject0);  // manual: stays signalled
    once.Cancel();
    once.Set(100);
    EXPECT_EQ(win32::wait_for_one(once, 0), win32::kWaitTimeout);
}

// A held clock moves only when the test moves it: a wait sees its objects without any move of the
// clock, and ends by timeout or a sleep ends only once the clock has been moved on.
TEST(Events, UnderAHeldClockOnlyTheTestMovesTime) {
    ManualClock clock;
    win32::clock::hold_manual(true);
    const std::int64_t start = win32::clock::elapsed_ms();
    win32::Event go(false, false);
    std::thread setter([&] { go.Set(); });
    EXPECT_EQ(win32::wait_for_one(go, 5000), win32::kWaitObject0);
    setter.join();
    EXPECT_EQ(win32::clock::elapsed_ms(), start);

    for (const bool sleeping : {false, true}) {
        std::atomic<bool> done{false};
        std::atomic<int> result{0};
        std::thread waiter([&] {
            if (sleeping)
                win32::clock::sleep_ms(3000);
            else
                result = win32::wait_for_one(go, 3000);
            done = true;
        });
        // Real time alone ends neither.
        win32::clock::wait_held(win32::clock::elapsed_ms() + 1, 30);
        EXPECT_FALSE(done.load()) << sleeping;
        while (!done) {
            win32::clock::advance_ms(1000);
            win32::clock::wait_held(win32::clock::elapsed_ms() + 1, 5);
        }
        waiter.join();
        if (!sleeping) {
            EXPECT_EQ(result.load(), win32::kWaitTimeout);
        }
    }
    EXPECT_GE(win32::clock::elapsed_ms() - start, 6000);
    win32::clock::hold_manual(false);
}

}  // namespace
