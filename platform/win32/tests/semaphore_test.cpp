#include "win32/semaphore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

TEST(SemaphoreTest, CountsStayBetweenZeroAndTheMaximum) {
    EXPECT_FALSE(win32::Semaphore::create(3, 2));
    EXPECT_FALSE(win32::Semaphore::create(0, 0));
    auto semaphore = win32::Semaphore::create(1, 2);
    ASSERT_TRUE(semaphore);
    EXPECT_TRUE(semaphore->try_wait());
    EXPECT_FALSE(semaphore->try_wait());
    long previous = -1;
    EXPECT_TRUE(semaphore->release(2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(semaphore->release(1));
    EXPECT_TRUE(semaphore->wait());
    EXPECT_TRUE(semaphore->wait());
    // A waiter on an empty semaphore goes on once another thread releases it.
    std::thread waiter([&] { EXPECT_TRUE(semaphore->wait()); });
    EXPECT_TRUE(semaphore->release());
    waiter.join();
    EXPECT_FALSE(semaphore->try_wait());
}

TEST(SemaphoreTest, ANamedSemaphoreIsSharedWithOtherProcessesAtItsCreatorsCounts) {
    const std::string name = "semaphore-test-" + std::to_string(::getpid());
    auto first = win32::Semaphore::open(name, 0, 1);
    ASSERT_TRUE(first);
    auto second = win32::Semaphore::open(name, 5, 5);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->try_wait());
    const pid_t child = ::fork();
    if (child == 0) {
        auto in_child = win32::Semaphore::open(name, 1, 1);
        ::_exit(in_child && in_child->release() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(first->wait());
    EXPECT_FALSE(second->release(2));
    win32::Semaphore::remove(name);
}

}  // namespace
