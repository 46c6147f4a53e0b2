#include "service/controlled_service.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <string>

#include "win32/events.h"

namespace {

// Signals go to the test's own thread, which Initialize blocks them in.
class Recorder : public service::ControlledService {
  public:
    Recorder() : ControlledService(&Routine, 7, 5000) {}
    static unsigned Routine(void* self) {
        auto& me = *static_cast<Recorder*>(self);
        me.trace += "run;";
        pthread_kill(me.main, SIGUSR1);
        win32::wait_for_one(me.stop, win32::kInfinite);
        me.trace += "end;";
        return 1;
    }
    void OnPause() override {
        trace += "pause;";
        pthread_kill(main, SIGUSR2);
    }
    void OnContinue() override {
        trace += "continue;";
        pthread_kill(main, SIGTERM);
    }
    void OnStop() override {
        trace += "stop;";
        stop.Set();
        win32::wait_for_one(*ServiceThread(), win32::kInfinite);
    }
    pthread_t main = pthread_self();
    win32::Event stop{true, false};
    std::string trace;
};

TEST(ControlledService, SignalsArePauseContinueAndStopControls) {
    Recorder service;
    EXPECT_TRUE(service.Initialize("Test Service"));
    EXPECT_EQ(service.trace, "run;pause;continue;stop;end;");
    EXPECT_EQ(service.ServiceThread()->ExitCode(), 1u);
}

}  // namespace
