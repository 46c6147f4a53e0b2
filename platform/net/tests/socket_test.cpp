#include "net/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "net/loop.h"

namespace {

constexpr auto kBound = std::chrono::seconds(10);

template <typename T>
T Await(std::future<T> future) {
    EXPECT_EQ(future.wait_for(kBound), std::future_status::ready);
    return future.get();
}

// A listener, a client connected to it and the server's side of the connection, all on one loop.
struct Pair {
    net::Loop loop;
    std::unique_ptr<net::Acceptor> acceptor;
    std::unique_ptr<net::Stream> client, server;

    Pair() {
        loop.Call([&] {
            acceptor = std::make_unique<net::Acceptor>(loop);
            client = std::make_unique<net::Stream>(loop);
            server = std::make_unique<net::Stream>(loop);
            EXPECT_FALSE(acceptor->Listen("0", 5));
        });
        std::promise<std::error_code> pending, connected;
        loop.Call([&] {
            acceptor->WaitPending([&](std::error_code e) { pending.set_value(e); });
            client->Connect("127.0.0.1", acceptor->LocalPort(),
                            [&](std::error_code e) { connected.set_value(e); });
        });
        EXPECT_FALSE(Await(connected.get_future()));
        EXPECT_FALSE(Await(pending.get_future()));
        loop.Call([&] { EXPECT_FALSE(acceptor->Accept(*server)); });
    }
    ~Pair() {
        loop.Call([&] {
            server.reset();
            client.reset();
            acceptor.reset();
        });
    }

    // Reads on the server's side until `count` bytes or the peer's close.
    std::vector<std::uint8_t> ReadServer(std::size_t count) {
        auto got = std::make_shared<std::vector<std::uint8_t>>();
        std::promise<void> done;
        std::function<void(std::error_code)> step = [&, got](std::error_code) {
            std::uint8_t buffer[7];
            for (;;) {
                auto r = server->ReadSome(buffer);
                if (r.wouldBlock) return server->WaitReadable(step);
                got->insert(got->end(), buffer, buffer + r.bytes);
                if (r.bytes == 0 || r.error || got->size() >= count) return done.set_value();
            }
        };
        loop.Post([&] { server->WaitReadable(step); });
        Await(done.get_future());
        return *got;
    }
};

TEST(Socket, CarriesBytesBothWaysAndSeesThePeersClose) {
    Pair p;
    std::string peer;
    std::uint16_t port = 0;
    p.loop.Call([&] { EXPECT_FALSE(p.server->PeerAddress(peer, &port)); });
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_NE(port, 0);

    const std::vector<std::uint8_t> sent{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    p.loop.Call([&] {
        auto r = p.client->WriteSome(sent);
        EXPECT_EQ(r.bytes, sent.size());
        p.client->ShutdownSend();
    });
    EXPECT_EQ(p.ReadServer(100), sent);  // read in pieces of 7, then the close reads 0

    // Nothing waiting reads as would-block, never as an error.
    p.loop.Call([&] {
        std::uint8_t byte;
        auto r = p.client->ReadSome({&byte, 1});
        EXPECT_TRUE(r.wouldBlock);
        EXPECT_FALSE(r.error);
    });
}

TEST(Socket, AWaitClosedBeforeItsCallbackRanNeverCallsBack) {
    Pair p;
    std::promise<void> later;
    bool called = false;
    p.loop.Call([&] {
        p.server->WaitReadable([&](std::error_code) { called = true; });
        p.client->WriteSome(std::vector<std::uint8_t>{1});
        p.server->Close();
        p.loop.Post([&] { later.set_value(); });
    });
    Await(later.get_future());
    p.loop.Call([] {});
    EXPECT_FALSE(called);
}

TEST(Socket, AcceptWithNothingWaitingAndARefusedConnect) {
    net::Loop loop;
    std::promise<std::error_code> refused;
    std::uint16_t free_port = 0;
    std::unique_ptr<net::Stream> stream;
    loop.Call([&] {
        net::Acceptor acceptor(loop);
        ASSERT_FALSE(acceptor.Listen("0", 5));
        free_port = acceptor.LocalPort();
        net::Stream into(loop);
        EXPECT_EQ(acceptor.Accept(into), std::errc::operation_would_block);
        acceptor.Close();
        stream = std::make_unique<net::Stream>(loop);
        stream->Connect("127.0.0.1", free_port, [&](std::error_code e) { refused.set_value(e); });
    });
    EXPECT_EQ(Await(refused.get_future()), std::errc::connection_refused);
    loop.Call([&] {
        stream.reset();
        net::Acceptor by_name(loop);
        EXPECT_TRUE(by_name.Listen("no-such-service", 5));
        EXPECT_FALSE(by_name.IsOpen());
    });
}

}  // namespace
