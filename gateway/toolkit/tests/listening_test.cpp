#include <gtest/gtest.h>

#include <string>

#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "win32/events.h"

namespace {

TEST(ListeningSocket, AWaitingConnectionSignalsTheEventAndTalksInFrames) {
    win32::Event accept_event(false, false);  // outlives the listener bound to it
    JwListeningSocket listener;
    ASSERT_TRUE(listener.Open("127.0.0.1", 0));
    ASSERT_TRUE(listener.BindEvent(accept_event));
    EXPECT_EQ(win32::wait_for_one(accept_event, 0), win32::kWaitTimeout);
    EXPECT_EQ(listener.Accept(), -1);

    JwTalkingSocket client("127.0.0.1", listener.GetPort());
    ASSERT_TRUE(client.Open());
    ASSERT_EQ(win32::wait_for_one(accept_event, 5000), win32::kWaitObject0);
    std::string peer;
    JwTalkingSocket served(listener.Accept(&peer), nullptr);
    ASSERT_FALSE(served.IsClosed());
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_EQ(served.GetAddress(), "127.0.0.1");

    ASSERT_TRUE(client.bWriteIPC("ping", 4));
    char buffer[16];
    unsigned long length = 0;
    ASSERT_EQ(served.nReadIPC(buffer, sizeof buffer, length, 5), JwTalkingSocket::kReadDone);
    EXPECT_EQ(std::string(buffer, length), "ping");
    ASSERT_TRUE(served.bWriteIPC("pong!", 5));
    unsigned char* answer = nullptr;
    ASSERT_EQ(client.nReadIPC(&answer, &length, 5), JwTalkingSocket::kReadDone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), length), "pong!");
    delete[] answer;

    JwTalkingSocket refused("127.0.0.1", std::uint16_t{1});
    EXPECT_FALSE(refused.Open());
    EXPECT_EQ(refused.GetErrorCode(), 10061);
}

}  // namespace
