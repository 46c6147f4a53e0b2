#include "net/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "win32/clock.h"

namespace {

class ManualClock : public ::testing::Test {
  protected:
    void SetUp() override { win32::clock::use_manual({2026, 1, 2, 3, 4, 5, 5}); }
    void TearDown() override { win32::clock::use_real(); }
};

TEST(Loop, RunsPostedWorkInOrderOnItsOwnThread) {
    net::Loop loop;
    std::vector<int> seen;
    std::atomic<bool> elsewhere{true};
    for (int i = 0; i < 100; ++i)
        loop.Post([&, i] {
            seen.push_back(i);
            if (!loop.InLoopThread()) elsewhere = false;
        });
    loop.Call([] {});
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(elsewhere);
    EXPECT_FALSE(loop.InLoopThread());
    // Call from the loop's own thread runs at once instead of waiting on itself.
    bool inner = false;
    loop.Call([&] { loop.Call([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

TEST(Loop, StopsWithWorkPostedFromOtherThreads) {
    auto loop = std::make_unique<net::Loop>();
    std::atomic<int> ran{0};
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i) loop->Post([&] { ++ran; });
    });
    poster.join();
    loop->Call([] {});
    EXPECT_EQ(ran, 1000);
    loop->Stop();
    loop->Post([&] { ++ran; });
    loop->Call([&] { ++ran; });  // returns: nothing runs on a stopped loop
    EXPECT_EQ(ran, 1000);
    loop.reset();
}

TEST_F(ManualClock, TimersRunWhenTheClockHasPassedThemAndNotBefore) {
    net::Loop loop;
    std::vector<int> fired;
    net::Loop::TimerId killed = 0;
    loop.Call([&] {
        loop.SetTimer(100, [&] { fired.push_back(100); });
        loop.SetTimer(50, [&] {
            fired.push_back(50);
            // A timer may set the next one from its callback.
            loop.SetTimer(10, [&] { fired.push_back(60); });
        });
        killed = loop.SetTimer(70, [&] { fired.push_back(70); });
    });
    loop.CheckTimers();
    loop.Call([] {});
    EXPECT_TRUE(fired.empty());

    win32::clock::advance_ms(50);
    loop.CheckTimers();
    loop.Call([] {});
    EXPECT_EQ(fired, std::vector<int>({50}));

    loop.Call([&] { EXPECT_TRUE(loop.KillTimer(killed)); });
    win32::clock::advance_ms(60);
    loop.CheckTimers();
    loop.Call([&] { EXPECT_FALSE(loop.KillTimer(killed)); });
    EXPECT_EQ(fired, std::vector<int>({50, 60, 100}));
}

TEST(Loop, WakesForATimerOnTheRealClock) {
    net::Loop loop;
    std::promise<void> fired;
    loop.Post([&] { loop.SetTimer(1, [&] { fired.set_value(); }); });
    EXPECT_EQ(fired.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
