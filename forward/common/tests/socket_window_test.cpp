#include "common/socket_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "loopback_client.h"
#include "net/loop.h"
#include "net/socket.h"

namespace {

using fwd::Bytes;
using ::testing::ElementsAre;
using testing_support::LoopbackClient;

struct Note {
    std::uintptr_t code;
    std::intptr_t param;
    bool operator==(const Note&) const = default;
};

// What one owner heard, in order; the test waits for it on real I/O with a generous bound.
class Heard {
  public:
    fwd::SocketOwner Owner() {
        return [this](unsigned message, std::uintptr_t code, std::intptr_t param) {
            EXPECT_EQ(message, fwd::kSocketMessage);
            std::lock_guard lock(mutex_);
            notes_.push_back({code, param});
            changed_.notify_all();
        };
    }
    bool WaitCount(std::uintptr_t code, std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return CountLocked(code) >= count; });
    }
    std::size_t Count(std::uintptr_t code) {
        std::lock_guard lock(mutex_);
        return CountLocked(code);
    }
    std::vector<Note> notes() {
        std::lock_guard lock(mutex_);
        return notes_;
    }

  private:
    std::size_t CountLocked(std::uintptr_t code) const {
        std::size_t n = 0;
        for (const Note& note : notes_) n += note.code == code;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Note> notes_;
};

std::uint16_t FreePort(net::Loop& loop) {
    std::uint16_t port = 0;
    loop.Call([&] {
        net::Acceptor probe(loop);
        probe.Listen("0", 1);
        port = probe.LocalPort();
    });
    return port;
}

Bytes Frame(std::size_t declared, const Bytes& body) {
    Bytes frame{static_cast<std::uint8_t>(declared >> 24),
                static_cast<std::uint8_t>(declared >> 16), static_cast<std::uint8_t>(declared >> 8),
                static_cast<std::uint8_t>(declared)};
    const Bytes scrambled = fwd::ScrambleBuffer(body);
    frame.insert(frame.end(), scrambled.begin(), scrambled.end());
    return frame;
}

// A listening socket window, one accepted connection and the client on its far end.
struct Served {
    net::Loop loop;
    Heard listener_heard, connection_heard;
    std::unique_ptr<fwd::CSocketWnd> listener, connection;
    std::unique_ptr<LoopbackClient> client;

    Served() {
        const std::uint16_t port = FreePort(loop);
        loop.Call([&] {
            listener = std::make_unique<fwd::CSocketWnd>(loop, listener_heard.Owner(),
                                                         fwd::kSocketMessage);
            connection = std::make_unique<fwd::CSocketWnd>(loop, connection_heard.Owner(),
                                                           fwd::kSocketMessage);
            EXPECT_EQ(listener->CreateOnPort(port), fwd::kSocketOk);
            EXPECT_TRUE(listener->IsListening());
        });
        client = std::make_unique<LoopbackClient>(port);
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(listener_heard.WaitCount(fwd::kConnectionPending, 1));
        loop.Call([&] { EXPECT_EQ(listener->Accept(*connection), fwd::kSocketOk); });
        EXPECT_TRUE(connection_heard.WaitCount(fwd::kConnectionMade, 1));
    }
    ~Served() {
        loop.Call([&] {
            connection.reset();
            listener.reset();
        });
    }
    std::vector<Bytes> Bodies() {
        std::vector<Bytes> bodies;
        loop.Call([&] {
            while (auto body = connection->ReceiveFrame()) bodies.push_back(*body);
        });
        return bodies;
    }
};

TEST(SocketWindow, AFrameFedBytewiseArrivesWholeAndAnEmptyFrameAsAnEmptyBody) {
    Served s;
    std::string peer;
    s.loop.Call([&] { EXPECT_EQ(s.connection->GetPeerAddress(peer), fwd::kSocketOk); });
    EXPECT_EQ(peer, "127.0.0.1");

    const Bytes body{0, 0, 0, 0xFA, 'h', 'e', 'l', 'l', 'o'};
    for (std::uint8_t byte : Frame(body.size(), body)) ASSERT_TRUE(s.client->Send({&byte, 1}));
    ASSERT_TRUE(s.client->Send(Frame(0, {})));
    ASSERT_TRUE(s.connection_heard.WaitCount(fwd::kFrameReceived, 2));
    EXPECT_THAT(s.Bodies(), ElementsAre(body, Bytes{}));
    // Each notice carries the number of bodies waiting then.
    EXPECT_THAT(s.connection_heard.notes(),
                ElementsAre(Note{fwd::kConnectionMade, 0}, Note{fwd::kFrameReceived, 1},
                            Note{fwd::kFrameReceived, 2}));
}

TEST(SocketWindow, TakesABodyOf1000AndRefusesALengthOf1001) {
    Served s;
    const Bytes largest(1000, 0x41);
    ASSERT_TRUE(s.client->Send(Frame(largest.size(), largest)));
    ASSERT_TRUE(s.connection_heard.WaitCount(fwd::kFrameReceived, 1));
    EXPECT_THAT(s.Bodies(), ElementsAre(largest));

    ASSERT_TRUE(s.client->Send(Frame(1001, Bytes(1001, 0x41))));
    ASSERT_TRUE(s.connection_heard.WaitCount(fwd::kFrameReceiveFailed, 1));
    EXPECT_TRUE(s.Bodies().empty());
}

TEST(SocketWindow, FramesBeforeThePeersCloseAreDeliveredBeforeTheClose) {
    Served s;
    Bytes both = Frame(1, {7});
    const Bytes second = Frame(2, {8, 9});
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(s.client->Send(both));
    s.client->Close();
    ASSERT_TRUE(s.connection_heard.WaitCount(fwd::kConnectionClosed, 1));
    EXPECT_THAT(s.connection_heard.notes(),
                ElementsAre(Note{fwd::kConnectionMade, 0}, Note{fwd::kFrameReceived, 1},
                            Note{fwd::kFrameReceived, 2}, Note{fwd::kConnectionClosed, 0}));
    EXPECT_THAT(s.Bodies(), ElementsAre(Bytes{7}, Bytes{8, 9}));
}

TEST(SocketWindow, FramesQueuedFasterThanThePeerReadsGoOutWholeInOrderEachReportedOnce) {
    Served s;
    // Far more than the socket buffers hold, so sends stop part-way and go on later.
    constexpr int kFrames = 3000;
    std::vector<std::intptr_t> identities(kFrames);
    s.loop.Call([&] {
        for (int i = 0; i < kFrames; ++i) {
            Bytes body(1000, static_cast<std::uint8_t>(i));
            ASSERT_EQ(s.connection->SendFrame(body, &identities[i]), fwd::kSocketOk);
        }
    });
    for (int i = 0; i < kFrames; ++i) {
        auto body = s.client->ReceiveFrameBody();
        ASSERT_TRUE(body) << i;
        ASSERT_EQ(fwd::UnscrambleBuffer(*body), Bytes(1000, static_cast<std::uint8_t>(i))) << i;
    }
    ASSERT_TRUE(s.connection_heard.WaitCount(fwd::kFrameSent, kFrames));
    std::vector<std::intptr_t> reported;
    for (const Note& note : s.connection_heard.notes())
        if (note.code == fwd::kFrameSent) reported.push_back(note.param);
    EXPECT_EQ(reported, identities);
}

TEST(SocketWindow, CloseReportsEveryUnsentFrameAndAfterDestructionNothingMore) {
    Served s;
    s.loop.Call([&] {
        s.connection->SendFrame(Bytes{1});
        s.connection->SendFrame(Bytes{2});
        EXPECT_EQ(s.connection->Close(), fwd::kSocketOk);
        EXPECT_EQ(s.connection->Close(), fwd::kSocketWrongState);
        EXPECT_FALSE(s.connection->ReceiveFrame());
    });
    EXPECT_TRUE(s.connection_heard.WaitCount(fwd::kFrameSendFailed, 2));
    EXPECT_TRUE(s.client->SeesClose());

    s.loop.Call([&] {
        s.connection->SendFrame(Bytes{3});
        s.connection.reset();
    });
    s.loop.Call([] {});
    EXPECT_EQ(s.connection_heard.Count(fwd::kFrameSendFailed), 2u);
}

TEST(SocketWindow, CreateRefusesWhatDoesNotFitAndAConnectCanBeRefused) {
    net::Loop loop;
    Heard heard;
    const std::uint16_t port = FreePort(loop);
    loop.Call([&] {
        fwd::CSocketWnd socket(loop, heard.Owner(), fwd::kSocketMessage);
        EXPECT_EQ(socket.CreateOnPort(0), fwd::kSocketWrongState);
        EXPECT_EQ(socket.Create("no-such-tcp-service"), fwd::kSocketFailed);
        EXPECT_NE(socket.last_error(), 0);
        EXPECT_FALSE(socket.IsOpen());
        EXPECT_EQ(socket.CreateOnPort(port), fwd::kSocketOk);
        EXPECT_EQ(socket.CreateOnPort(port), fwd::kSocketWrongState);
        std::string address;
        std::uint16_t peer_port;
        EXPECT_EQ(socket.GetPeerName(address, peer_port), fwd::kSocketWrongState);
        fwd::CSocketWnd other(loop, heard.Owner(), fwd::kSocketMessage);
        EXPECT_EQ(other.Accept(socket), fwd::kSocketWrongState);  // not listening
        EXPECT_EQ(socket.Accept(other), fwd::kSocketFailed);      // nothing waits
    });
    auto client = std::make_unique<fwd::CSocketWnd>(loop, heard.Owner(), fwd::kSocketMessage);
    loop.Call([&] { EXPECT_EQ(client->Connect("127.0.0.1", FreePort(loop)), fwd::kSocketOk); });
    EXPECT_TRUE(heard.WaitCount(fwd::kConnectionRefused, 1));
    loop.Call([&] { client.reset(); });
}

}  // namespace
