#include "net/event_select.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "win32/events.h"

namespace {

TEST(EventSelect, ReadableBytesComeBeforeThePeersClose) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    win32::Event event(false, false);
    ASSERT_TRUE(net::EventSelect(pair[0], event, net::kFdRead | net::kFdClose));
    EXPECT_EQ(win32::wait_for_one(event, 0), win32::kWaitTimeout);

    ASSERT_EQ(::write(pair[1], "ab", 2), 2);
    ::close(pair[1]);
    EXPECT_EQ(win32::wait_for_one(event, win32::kInfinite), win32::kWaitObject0);
    long events = 0;
    ASSERT_TRUE(net::EnumNetworkEvents(pair[0], event, events));
    EXPECT_EQ(events, net::kFdRead);
    char two[2];
    ASSERT_EQ(::read(pair[0], two, 2), 2);
    ASSERT_TRUE(net::EnumNetworkEvents(pair[0], event, events));
    EXPECT_EQ(events, net::kFdClose);

    ASSERT_TRUE(net::EventSelect(pair[0], event, net::kFdWrite));
    ASSERT_TRUE(net::EnumNetworkEvents(pair[0], event, events));
    EXPECT_EQ(events & net::kFdRead, 0);
    ASSERT_TRUE(net::EventSelect(pair[0], event, 0));
    EXPECT_EQ(event.bound_fd(), -1);
    ::close(pair[0]);
    EXPECT_FALSE(net::EventSelect(pair[0], event, net::kFdRead));
}

}  // namespace
