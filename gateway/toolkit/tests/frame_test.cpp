#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "jw_ipc_frame.h"
#include "jw_talking_socket.h"
#include "win32/clock.h"

namespace {

// A connected pair: the socket under test and the peer's raw end.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        socket_.vSetSocket(pair[0]);
        peer_ = pair[1];
    }
    void TearDown() override {
        if (peer_ >= 0) ::close(peer_);
        win32::clock::use_real();
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string Received() {
        char buffer[256];
        const ssize_t n = ::recv(peer_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

    JwTalkingSocket socket_;
    int peer_ = -1;
};

TEST_F(FrameTest, AFrameIsTheSyncStringFiveDigitsAndThePayload) {
    EXPECT_TRUE(socket_.bWriteIPC("abcdefg", 7));
    EXPECT_EQ(Received(), "FF00007abcdefg");
    socket_.hGetEventHandle();  // the write through the event goes the same way
    EXPECT_TRUE(socket_.bWriteIPC("", 0));
    EXPECT_EQ(Received(), "FF00000");
    EXPECT_FALSE(socket_.bWriteIPC("x", 100000));
    socket_.vSetSynchString("SYNC", 4);
    EXPECT_TRUE(socket_.bWriteIPC("ab", 2));
    EXPECT_EQ(Received(), "SYNC00002ab");
}

TEST_F(FrameTest, TheCallersBufferTakesAFrameThatFits) {
    struct Case {
        std::string bytes;
        unsigned long size;
        int result;
        unsigned long length;
    } cases[] = {
        {"FF00005hello", 5, 3, 5}, {"FF00005hello", 4, 5, 0}, {"FF00000", 1, 3, 0},
        {"GG00005hello", 5, 5, 0}, {"FF-0001x", 5, 5, 0},
    };
    for (const Case& c : cases) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        JwTalkingSocket socket(pair[0], nullptr);
        ASSERT_EQ(::write(pair[1], c.bytes.data(), c.bytes.size()),
                  static_cast<ssize_t>(c.bytes.size()));
        char buffer[8] = {};
        unsigned long length = 0;
        EXPECT_EQ(socket.nReadIPC(buffer, c.size, length, 5), c.result) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
        if (c.result == 3) {
            EXPECT_EQ(std::string(buffer, length), c.bytes.substr(7));
        }
        ::close(pair[1]);
    }
}

TEST_F(FrameTest, TheAllocatingFormReadsThePayloadThatFollowsTheHead) {
    const std::string payload(12345, 'p');
    Send("FF12345");
    std::thread writer([&] { Send(payload); });
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(socket_.nReadIPC(&buffer, &length, 10), 3);
    writer.join();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 12345u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), payload);
    delete[] buffer;

    const std::string largest(99999, 'q');
    std::thread big([&] { Send("FF99999" + largest); });
    EXPECT_EQ(socket_.nReadIPC(&buffer, &length, 10), 3);
    big.join();
    EXPECT_EQ(length, 99999u);
    delete[] buffer;

    Send("XX00001a");
    EXPECT_EQ(socket_.nReadIPC(&buffer, &length, 10), 5);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(FrameTest, TimeOutsAndAPeerThatClosesMidFrame) {
    win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5});
    char buffer[16];
    unsigned long length = 0;
    const std::int64_t start = win32::clock::elapsed_ms();
    EXPECT_EQ(socket_.nReadIPC(buffer, sizeof buffer, length, 0), 4);
    EXPECT_EQ(win32::clock::elapsed_ms(), start);  // at once
    EXPECT_EQ(socket_.nReadIPC(buffer, sizeof buffer, length, 10), 4);
    const std::int64_t waited = win32::clock::elapsed_ms() - start;
    EXPECT_GE(waited, 9000);
    EXPECT_LE(waited, 12000);

    // A whole frame the peer sent before closing is still read; the frame it cut is not.
    Send("FF00003xyz" "FF00010abc");
    ::close(peer_);
    peer_ = -1;
    EXPECT_EQ(socket_.nReadIPC(buffer, sizeof buffer, length, 10), 3);
    EXPECT_EQ(std::string(buffer, length), "xyz");
    EXPECT_EQ(socket_.nReadIPC(buffer, sizeof buffer, length, 10), 5);
    EXPECT_TRUE(socket_.IsClosed());
    EXPECT_FALSE(socket_.bWrite("x", 1));
}

TEST_F(FrameTest, AWriteToAPeerThatTakesNothingGivesUpAfterItsRound) {
    // Fill every buffer on the way to the peer.
    const std::string block(4096, 'b');
    while (::send(socket_.sGetSockID(), block.data(), block.size(), MSG_DONTWAIT) > 0) {
    }
    socket_.hGetEventHandle();
    win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5});
    const std::int64_t start = win32::clock::elapsed_ms();
    EXPECT_FALSE(socket_.bWrite("0123456789", 10));
    EXPECT_EQ(win32::clock::elapsed_ms() - start, 100000);
    EXPECT_FALSE(socket_.IsClosed());
}

TEST(IpcFrameReader, TakesNoByteBeyondItsFrame) {
    jw::IpcFrameReader reader("FF", 100);
    const std::string stream = "FF00003abcFF";
    std::size_t at = 0;
    while (reader.status() == jw::IpcFrameReader::kMore && at < stream.size())
        at += reader.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()) + at, 1);
    EXPECT_EQ(reader.status(), jw::IpcFrameReader::kDone);
    EXPECT_EQ(at, 10u);
    EXPECT_EQ(std::string(reader.payload().begin(), reader.payload().end()), "abc");
    EXPECT_EQ(jw::FrameHead("FF", 100000), "");
}

}  // namespace
