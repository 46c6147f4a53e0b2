#include "util/mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "win32/mutex.h"

namespace {

std::string UniqueName(const char* what) {
    return std::string("securelib-test-") + what + "-" + std::to_string(getpid());
}

TEST(Mutex, OtherThreadCannotReleaseIt) {
    for (bool named : {false, true}) {
        const std::string name = UniqueName("owner");
        CVKLMUTEX mutex;
        ASSERT_EQ(mutex.Init(named ? name.c_str() : nullptr), 1);
        EXPECT_EQ(mutex.Lock(), 1);
        EXPECT_EQ(mutex.Lock(), 1);  // recursive, as the Windows object
        int released = -1;
        std::thread([&] { released = mutex.UnLock(); }).join();
        EXPECT_EQ(released, 0);
        EXPECT_EQ(mutex.UnLock(), 1);
        EXPECT_EQ(mutex.UnLock(), 1);
        EXPECT_EQ(mutex.UnLock(), 0);
        win32::Mutex::remove(name);
    }
}

TEST(Mutex, SameNameIsOneMutexAcrossProcesses) {
    const std::string name = UniqueName("shared");
    CVKLMUTEX mine;
    ASSERT_EQ(mine.Init(name.c_str()), 1);
    ASSERT_EQ(mine.Lock(), 1);
    const pid_t child = fork();
    if (child == 0) {
        // Blocks while the parent holds the mutex.
        auto other = win32::Mutex::open(name);
        _exit(other && other->lock() == win32::Mutex::Wait::acquired && other->unlock() ? 0 : 1);
    }
    int status = 0;
    // The child waits until the parent lets go.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
    EXPECT_EQ(mine.UnLock(), 1);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    win32::Mutex::remove(name);
}

TEST(Mutex, OwnerThatDiesLeavesItAbandonedOnce) {
    const std::string name = UniqueName("abandoned");
    CVKLMUTEX mutex;
    ASSERT_EQ(mutex.Init(name.c_str()), 1);
    const pid_t child = fork();
    if (child == 0) {
        CVKLMUTEX theirs;
        _exit(theirs.Init(name.c_str()) == 1 && theirs.Lock() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(mutex.Lock(), 0);
    EXPECT_EQ(mutex.UnLock(), 1);
    EXPECT_EQ(mutex.Lock(), 1);
    EXPECT_EQ(mutex.UnLock(), 1);
    win32::Mutex::remove(name);
}

}  // namespace
