#include "service/service.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <thread>
#include <vector>

namespace {

// Signals are sent to the test's own thread, which blocks them, so that no other thread of the
// test program can be ended by one.
TEST(ServiceProcess, EachStopSignalReachesTheControlUntilTheServerHasStopped) {
    service::ServiceProcess process;
    std::vector<int> controls;
    pthread_kill(pthread_self(), SIGTERM);
    process.Run([&](int signal) {
        controls.push_back(signal);
        if (controls.size() == 1) {
            // Still running while the server stops: a second control comes through as well.
            pthread_kill(pthread_self(), SIGINT);
            return;
        }
        // The stop path ends on the server's own thread.
        std::thread([&] { process.Stopped(); }).join();
    });
    EXPECT_EQ(controls, std::vector<int>({SIGTERM, SIGINT}));
}

TEST(ServiceProcess, AServerThatStoppedByItselfEndsTheWaitWithoutAControl) {
    service::ServiceProcess process;
    std::thread server([&] { process.Stopped(); });
    bool called = false;
    process.Run([&](int) { called = true; });
    server.join();
    EXPECT_FALSE(called);
}

TEST(ServiceProcess, TheSignalMaskIsRestoredAfterwards) {
    { service::ServiceProcess process; }
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGTERM));
    EXPECT_FALSE(sigismember(&now, SIGINT));
}

}  // namespace
