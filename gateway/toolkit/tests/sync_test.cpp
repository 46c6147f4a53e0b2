#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "jw_sync.h"
#include "net/event_select.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;

// Records each call as "<name>:<owner name>" and returns what `stop` says.
class Recorder : public JwSyncHandler {
  public:
    Recorder(std::string name, std::vector<std::string>& calls)
        : name_(std::move(name)), calls_(calls) {}
    bool bHandleSignal(win32::Waitable*, JwSyncHandler* owner) override {
        calls_.push_back(name_ + ":" + static_cast<Recorder*>(owner)->name_);
        return on_signal ? on_signal() : true;
    }
    std::function<bool()> on_signal;

  private:
    std::string name_;
    std::vector<std::string>& calls_;
};

TEST(MultiLockTest, EntriesAndCapacity) {
    std::vector<std::string> calls;
    Recorder first("first", calls), second("second", calls);
    win32::Event a(false, false), b(false, false), c(false, false);
    JwMultiLock lock(2);
    EXPECT_TRUE(lock.bAddObject(&a, &first, nullptr));
    EXPECT_TRUE(lock.bAddObject(&b, &first, nullptr));
    EXPECT_FALSE(lock.bAddObject(&c, &first, nullptr));
    // The same object again: one entry, the second owner and handler.
    EXPECT_TRUE(lock.bAddObject(&a, &second, &first));
    EXPECT_EQ(lock.nGetCount(), 2);
    a.Set();
    lock.vActivate();
    EXPECT_EQ(calls, (std::vector<std::string>{"first:second"}));
    EXPECT_EQ(JwMultiLock(100).nGetCount(), 0);
}

TEST(MultiLockTest, OnePassHandsOnEverySignalledObjectInListOrder) {
    std::vector<std::string> calls;
    Recorder x("x", calls), y("y", calls), z("z", calls);
    win32::Event a(false, false), b(false, false), c(false, false);
    JwMultiLock lock(4);
    lock.bAddObject(&a, &x, nullptr);
    lock.bAddObject(&b, &y, nullptr);
    lock.bAddObject(&c, &z, nullptr);
    x.on_signal = y.on_signal = [] { return false; };
    z.on_signal = [] { return true; };
    c.Set();
    b.Set();
    a.Set();
    lock.vActivate();
    EXPECT_EQ(calls, (std::vector<std::string>{"x:x", "y:y", "z:z"}));

    // x removes b and c in the pass and adds c back with itself as owner: b, signalled, is
    // not handed on and is gone before the next wait; c is handed on in the same pass.
    calls.clear();
    x.on_signal = [&] {
        lock.vRemoveObject(&b);
        lock.vRemoveOwnedObjects(&z);
        lock.bAddObject(&c, &x, &z);
        c.Set();
        return false;
    };
    z.on_signal = [&] { return true; };
    a.Set();
    b.Set();
    lock.vActivate();
    EXPECT_EQ(lock.nGetCount(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"x:x", "z:x"}));
}

TEST(MultiLockTest, RemovingEverythingEndsTheLoop) {
    std::vector<std::string> calls;
    Recorder owner("owner", calls), handler("handler", calls);
    win32::Event a(false, true), b(false, true);
    JwMultiLock lock(2);
    lock.bAddObject(&a, &owner, &handler);
    lock.bAddObject(&b, &handler, nullptr);
    handler.on_signal = [&] {
        lock.vRemoveAllObjects(&handler);
        return false;
    };
    lock.vActivate();
    EXPECT_EQ(calls, (std::vector<std::string>{"handler:owner"}));
    EXPECT_EQ(lock.nGetCount(), 0);
}

TEST(WaitableTimerTest, FiresWhenThePlatformClockPassesItsTime) {
    win32::clock::use_manual({2026, 12, 30, 9, 0, 0, 3});
    JwWaitableTimer timer;
    ASSERT_TRUE(timer.bSet(600000));
    win32::clock::advance_ms(599999);
    EXPECT_EQ(win32::wait_for_one(timer, 0), win32::kWaitTimeout);
    win32::clock::advance_ms(1);
    EXPECT_EQ(win32::wait_for_one(timer, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::wait_for_one(timer, 0), win32::kWaitTimeout);  // once, auto-reset
    ASSERT_TRUE(timer.bSet(1000));
    ASSERT_TRUE(timer.bCancel());
    win32::clock::advance_ms(5000);
    EXPECT_EQ(win32::wait_for_one(timer, 0), win32::kWaitTimeout);
    win32::clock::use_real();
}

TEST(ChangeNotificationTest, AFileCreatedInTheFolderSignalsUntilReset) {
    const fs::path base = fs::temp_directory_path() / ("jwchange-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "below");
    {
        JwChangeNotification flat(base.string(), win32::ChangeNotification::kFileName, false);
        JwChangeNotification deep(base.string(), win32::ChangeNotification::kFileName, true);
        ASSERT_TRUE(flat.valid());
        EXPECT_EQ(win32::wait_for_one(flat, 0), win32::kWaitTimeout);
        std::ofstream(base / "new.txt") << "x";
        EXPECT_EQ(win32::wait_for_one(flat, 0), win32::kWaitObject0);
        EXPECT_EQ(win32::wait_for_one(flat, 0), win32::kWaitObject0);  // until re-armed
        ASSERT_TRUE(flat.bReset());
        EXPECT_EQ(win32::wait_for_one(flat, 0), win32::kWaitTimeout);
        ASSERT_TRUE(deep.bReset());

        std::ofstream(base / "below" / "deeper.txt") << "y";
        EXPECT_EQ(win32::wait_for_one(flat, 0), win32::kWaitTimeout);
        EXPECT_EQ(win32::wait_for_one(deep, 0), win32::kWaitObject0);

        // A folder made after the watch began is watched too.
        fs::create_directories(base / "below" / "later");
        EXPECT_EQ(win32::wait_for_one(deep, 0), win32::kWaitObject0);
        ASSERT_TRUE(deep.bReset());
        ASSERT_TRUE(flat.bReset());
        std::ofstream(base / "below" / "later" / "new.txt") << "w";
        EXPECT_EQ(win32::wait_for_one(deep, 0), win32::kWaitObject0);

        // Waited on beside an event, as a service does.
        win32::Event idle(false, false);
        std::ofstream(base / "third.txt") << "z";
        win32::Waitable* both[] = {&idle, &flat};
        EXPECT_EQ(win32::wait_for_any(both, win32::kInfinite), 1);
    }
    EXPECT_FALSE(JwChangeNotification((base / "missing").string(), 1, false).valid());
    fs::remove_all(base);
}

TEST(NetworkEventsTest, DataAndCloseAreReported) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    JwNetworkEvents events(pair[0], net::kFdRead | net::kFdClose);
    EXPECT_EQ(win32::wait_for_one(events, 0), win32::kWaitTimeout);
    ASSERT_EQ(::write(pair[1], "a", 1), 1);
    ASSERT_EQ(win32::wait_for_one(events, 0), win32::kWaitObject0);
    ASSERT_TRUE(events.bEnumEvents());
    int error = -1;
    EXPECT_TRUE(events.bDataWaiting(&error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(events.bSocketClosed());
    events.vResetEvents();
    EXPECT_FALSE(events.bDataWaiting());
    char byte;
    ASSERT_EQ(::read(pair[0], &byte, 1), 1);
    ::close(pair[1]);
    ASSERT_TRUE(events.bEnumEvents());
    EXPECT_TRUE(events.bSocketClosed());
    ::close(pair[0]);
}

}  // namespace
