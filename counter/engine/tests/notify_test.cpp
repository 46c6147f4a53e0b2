#include "port/notify.h"

#include "engine_fixture.h"
#include "runtime/timer.h"
#include "win32/window.h"

namespace zov::testing {
namespace {

using Notification = OwnFolderEngineTest;

struct Seen {
    unsigned message;
    std::string text;
};

win32::WindowHandle RecordingWindow(std::vector<Seen>& seen) {
    return win32::create_window([&seen](win32::WindowHandle w, unsigned m, win32::WParam,
                                        win32::LParam lp) -> win32::LResult {
        if (m == win32::kWmPaint)
            seen.push_back({m, win32::window_text(w)});
        else
            seen.push_back({m, lp ? reinterpret_cast<const char*>(lp) : ""});
        return 0;
    });
}

TEST_F(Notification, ModeOneSendsTheStatusMessage) {
    std::vector<Seen> seen;
    auto w = RecordingWindow(seen);
    Request r("I1");
    r.block.nNotifyMode = 1;
    r.block.pNotifyTarget = w;
    r.run();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(RegisteredMessages().status, seen[0].message);
    EXPECT_EQ(win32::register_window_message("ZovStatusEvent"), seen[0].message);
    EXPECT_EQ("Initializing DLL...", seen[0].text);
    win32::destroy_window(w);
}

TEST_F(Notification, ModeTwoSetsTheWindowTextThenPaints) {
    std::vector<Seen> seen;
    auto w = RecordingWindow(seen);
    Request r("I1");
    r.block.nNotifyMode = 2;
    r.block.pNotifyTarget = w;
    r.run();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(win32::kWmSetText, seen[0].message);
    EXPECT_EQ("Initializing DLL...", seen[0].text);
    EXPECT_EQ(win32::kWmPaint, seen[1].message);
    EXPECT_EQ("Initializing DLL...", seen[1].text);

    G().NotifyMode = 2;
    G().NotifyTarget = w;
    NotifyStatus("Dialing");
    EXPECT_EQ("Dialing", win32::window_text(w));
    win32::destroy_window(w);
}

TEST_F(Notification, NothingReachesAGoneWindowOrAnUnknownMode) {
    std::vector<Seen> seen;
    auto w = RecordingWindow(seen);
    win32::destroy_window(w);
    for (unsigned mode : {1u, 2u, 3u}) {
        Request r("I1");
        r.block.nNotifyMode = mode;
        r.block.pNotifyTarget = w;
        EXPECT_EQ(1, r.run()) << mode;  // the request still runs
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(0, G().NotifyMode);  // mode 3 is stored as 0 with no target
    EXPECT_EQ(0u, G().NotifyTarget);
}

// State shared with the plain-function callbacks below.
struct CallbackProbe {
    Request* inner = nullptr;
    int inner_result = -1;
    std::int32_t cancel_poll = -1;
};
CallbackProbe* g_probe;

TEST_F(Notification, CallFromTheCallbackIsRefused) {
    CallbackProbe probe;
    g_probe = &probe;
    Request inner("\"W2\",\"COM5\"");
    probe.inner = &inner;
    Request outer("I1");
    outer.block.nNotifyMode = 0;
    outer.block.pNotifyTarget =
        reinterpret_cast<std::uintptr_t>(static_cast<ZQNOTIFYPROC>([](const char*) -> std::int32_t {
            g_probe->inner_result = g_probe->inner->run();
            return -1;
        }));
    outer.run();
    EXPECT_EQ(0, probe.inner_result);
    EXPECT_EQ(0, G().PortOverrideActive);
    EXPECT_EQ(inner.buffer.data(), inner.block.lpszAnswerString);  // no answer given
    EXPECT_EQ(0, G().EngineBusy);
}

TEST_F(Notification, CancelBeforeARequestIsWipedOut) {
    CallbackProbe probe;
    g_probe = &probe;
    Cancel();
    Request r("I1");
    r.block.nNotifyMode = 0;
    r.block.pNotifyTarget =
        reinterpret_cast<std::uintptr_t>(static_cast<ZQNOTIFYPROC>([](const char*) -> std::int32_t {
            g_probe->cancel_poll = RtCancelPoll();
            return -1;
        }));
    r.run();
    EXPECT_EQ(0, probe.cancel_poll);
}

TEST_F(Notification, CancelDuringARequestTurnsIntoEsc) {
    CallbackProbe probe;
    g_probe = &probe;
    Request r("I1");
    r.block.nNotifyMode = 0;
    r.block.pNotifyTarget =
        reinterpret_cast<std::uintptr_t>(static_cast<ZQNOTIFYPROC>([](const char*) -> std::int32_t {
            Cancel();
            g_probe->cancel_poll = RtCancelPoll();
            return -1;
        }));
    r.run();
    EXPECT_EQ(27, probe.cancel_poll);
}

TEST_F(Notification, WaitPumpsUntilTheTicksHavePassed) {
    std::int32_t ticks = 36;
    std::int32_t start = RtTimerTicks();
    RtWaitTicksPumping(ticks);
    EXPECT_GE(RtTimerTicks() - start, 36);
    EXPECT_LE(RtTimerTicks() - start, 37);
}

}  // namespace
}  // namespace zov::testing
