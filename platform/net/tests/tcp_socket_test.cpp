#include "net/tcp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "net/ui_loop.h"
#include "net/winsock.h"

namespace net {
namespace {

// A listener and a client on one loop, both on the test's thread.
struct Pair {
    UiLoop loop;
    TcpListener listener{loop};
    TcpSocket server{loop};
    TcpSocket client{loop};

    void Open() {
        ASSERT_EQ(listener.Listen(0), 0);
        listener.onAccept = [this] { listener.Accept(server); };
        ASSERT_EQ(client.Connect("127.0.0.1", listener.LocalPort()), 0);
        ASSERT_TRUE(loop.RunUntil([this] { return server.IsOpen(); }, 5000));
    }
};

TEST(TcpSocket, ErrorsAreWindowsSocketsNumbers) {
    UiLoop loop;
    TcpListener probe(loop);
    ASSERT_EQ(probe.Listen(0), 0);
    const std::uint16_t port = probe.LocalPort();
    probe.Close();

    TcpSocket socket(loop);
    EXPECT_EQ(socket.Connect("127.0.0.1", port), winsock::kConnectionRefused);
    EXPECT_EQ(socket.LastError(), winsock::kConnectionRefused);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Connect("no-such-host.invalid", port), winsock::kHostNotFound);

    char byte = 0;
    EXPECT_EQ(socket.Receive(&byte, 1), -1);
    EXPECT_EQ(socket.LastError(), winsock::kNotConnected);

    std::uint32_t address = 0;
    EXPECT_EQ(ResolveHost("127.0.0.1", address), 0);
    EXPECT_EQ(address, htonl(0x7f000001));
    EXPECT_EQ(ResolveHost("Host.INVALID.", address), winsock::kHostNotFound);
}

TEST(TcpSocket, ReceiveIsToldOnTheLoopAndPeekLeavesTheBytes) {
    Pair p;
    p.Open();
    int told = 0;
    std::thread::id toldOn;
    p.server.onReceive = [&](int error) {
        EXPECT_EQ(error, 0);
        ++told;
        toldOn = std::this_thread::get_id();
    };
    ASSERT_EQ(p.client.Send("abc", 3), 3);
    ASSERT_TRUE(p.loop.RunUntil([&] { return told == 1; }, 5000));
    EXPECT_EQ(toldOn, std::this_thread::get_id());

    char peeked[8] = {};
    EXPECT_EQ(p.server.Receive(peeked, 8, true), 3);
    char got[8] = {};
    EXPECT_EQ(p.server.Receive(got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "ab");
    // One byte still waits: told again after that Receive.
    ASSERT_TRUE(p.loop.RunUntil([&] { return told == 2; }, 5000));
    EXPECT_EQ(p.server.Receive(got, 8), 1);
    EXPECT_EQ(p.server.Receive(got, 8), -1);
    EXPECT_EQ(p.server.LastError(), winsock::kWouldBlock);
}

TEST(TcpSocket, ThePeersCloseIsToldAfterItsLastBytes) {
    Pair p;
    p.Open();
    std::string got;
    int closed = -1;
    p.server.onReceive = [&](int) {
        char buffer[64];
        const int n = p.server.Receive(buffer, sizeof buffer);
        if (n > 0) got.append(buffer, n);
    };
    p.server.onClose = [&](int error) { closed = error; };
    ASSERT_EQ(p.client.Send("bye", 3), 3);
    p.client.Close();
    ASSERT_TRUE(p.loop.RunUntil([&] { return closed >= 0; }, 5000));
    EXPECT_EQ(got, "bye");
    EXPECT_EQ(closed, 0);
}

TEST(TcpSocket, ALargeSendKeepsTheLoopRunningUntilThePeerTakesIt) {
    Pair p;
    p.Open();
    std::string got;
    p.server.onReceive = [&](int) {
        char buffer[65536];
        const int n = p.server.Receive(buffer, sizeof buffer);
        if (n > 0) got.append(buffer, n);
    };
    // More than the kernel buffers hold: only the reader running inside Send lets it finish.
    const std::string big(8 << 20, 'q');
    ASSERT_EQ(p.client.Send(big.data(), static_cast<int>(big.size())),
              static_cast<int>(big.size()));
    ASSERT_TRUE(p.loop.RunUntil([&] { return got.size() == big.size(); }, 10000));
    EXPECT_EQ(got, big);
}

TEST(TcpSocket, ACancelledConnectOrAGoneSocketEndsTheWait) {
    UiLoop loop;
    TcpListener listener(loop);
    ASSERT_EQ(listener.Listen(0), 0);
    auto socket = std::make_unique<TcpSocket>(loop);
    socket->cancelWait = [] { return true; };
    const int error = socket->Connect("127.0.0.1", listener.LocalPort());
    // Loopback may connect before the first look at the flag.
    EXPECT_TRUE(error == 0 || error == winsock::kInterrupted) << error;

    // The loop that runs inside Send deletes the socket: Send returns without touching it.
    Pair p;
    p.Open();
    auto* doomed = new TcpSocket(p.loop);
    ASSERT_EQ(p.listener.Listen(0), 0);
    TcpSocket accepted(p.loop);
    p.listener.onAccept = [&] { p.listener.Accept(accepted); };
    ASSERT_EQ(doomed->Connect("127.0.0.1", p.listener.LocalPort()), 0);
    p.loop.Post([&] { delete doomed; });
    const std::string big(8 << 20, 'q');
    EXPECT_EQ(doomed->Send(big.data(), static_cast<int>(big.size())), -1);
}

}  // namespace
}  // namespace net
