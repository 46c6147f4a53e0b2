#include "win32/window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win32;

TEST(RegisteredMessages, SameNameSameNumberAboveC000) {
    unsigned a = register_window_message("TestEventA");
    unsigned b = register_window_message("TestEventB");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, register_window_message("TestEventA"));
    EXPECT_EQ(a, register_window_message("testeventa"));
    EXPECT_EQ(0u, register_window_message(""));
}

TEST(Windows, LifecycleSendAndText) {
    std::vector<unsigned> seen;
    WindowHandle w = create_window([&](WindowHandle, unsigned msg, WParam, LParam) -> LResult {
        seen.push_back(msg);
        return 42;
    });
    ASSERT_TRUE(is_window(w));
    EXPECT_EQ(42, send_message(w, kWmUser + 1, 0, 0));
    EXPECT_TRUE(set_window_text(w, "hello"));
    EXPECT_EQ("hello", window_text(w));
    send_message(w, kWmPaint, 0, 0);
    EXPECT_EQ((std::vector<unsigned>{kWmUser + 1, kWmSetText, kWmPaint}), seen);

    EXPECT_TRUE(destroy_window(w));
    EXPECT_FALSE(is_window(w));
    EXPECT_FALSE(destroy_window(w));
    EXPECT_EQ(0, send_message(w, kWmUser + 1, 0, 0));
    EXPECT_FALSE(set_window_text(w, "late"));
    EXPECT_EQ(3u, seen.size());
    EXPECT_FALSE(is_window(0));
}

TEST(Windows, HandlesAreNotReused) {
    WindowHandle a = create_window(nullptr);
    destroy_window(a);
    WindowHandle b = create_window(nullptr);
    EXPECT_NE(a, b);
    EXPECT_FALSE(is_window(a));
    destroy_window(b);
}

TEST(Windows, SendFromAnotherThreadIsDeliveredAtPeek) {
    std::thread::id ran_on;
    WindowHandle w = create_window([&](WindowHandle, unsigned, WParam wp, LParam) -> LResult {
        ran_on = std::this_thread::get_id();
        return static_cast<LResult>(wp * 2);
    });
    LResult got = 0;
    std::thread sender([&] { got = send_message(w, kWmUser, 21, 0); });
    // The sender blocks until this thread pumps; pump until its message has arrived.
    while (ran_on == std::thread::id()) peek_message(1, 1);
    sender.join();
    EXPECT_EQ(42, got);
    EXPECT_EQ(std::this_thread::get_id(), ran_on);
    destroy_window(w);
}

TEST(ThreadQueue, PeekRemovesNothing) {
    EXPECT_FALSE(peek_message(kWmUser + 7, kWmUser + 7));
    post_thread_message(kWmUser + 7, 0, 0);
    EXPECT_TRUE(peek_message(kWmUser + 7, kWmUser + 7));
    EXPECT_TRUE(peek_message(kWmUser + 7, kWmUser + 7));
    EXPECT_TRUE(peek_message(0, 0));
    EXPECT_FALSE(peek_message(1, 1));
}

}  // namespace
