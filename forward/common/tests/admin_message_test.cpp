#include "common/admin_message.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>

namespace {

using fwd::Bytes;
using fwd::CAdminMessage;
using fwd::CStreamSocket;

// A connected pair on loopback: the accepted end and the connecting end.
struct Pair {
    CStreamSocket listening, server, client;
    Pair() {
        EXPECT_GE(listening.Create("0"), 0);
        std::thread connect(
            [&] { EXPECT_GE(client.Connect("127.0.0.1", listening.LocalPort()), 0); });
        EXPECT_EQ(listening.Accept(server), 0);
        connect.join();
    }
    ~Pair() {
        listening.Close();
        server.Close();
        client.Close();
    }
};

TEST(AdminMessageTest, PutsStopAtTheBufferAndSendClosesTheReply) {
    CAdminMessage message;
    EXPECT_EQ(message.PutInt(-2), 0);
    EXPECT_EQ(message.PutByte(7), 0);
    EXPECT_EQ(message.PutString("ab"), 0);
    EXPECT_EQ(Bytes(message.Buffered().begin(), message.Buffered().end()),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 7, 'a', 'b', 0}));
    message.Clear();
    EXPECT_EQ(message.PutString(std::string(1022, 'x')), 0);
    EXPECT_EQ(message.PutString("y"), fwd::kAdminBufferFull);  // the text fits, its NUL not
    EXPECT_EQ(message.PutByte(1), 0);
    EXPECT_EQ(message.PutByte(1), fwd::kAdminBufferFull);
    EXPECT_EQ(message.PutInt(1), fwd::kAdminBufferFull);
    EXPECT_EQ(message.Buffered().size(), 1024u);
    // No connection: nothing can go.
    EXPECT_EQ(message.Send(), fwd::kAdminSendFailed);
}

TEST(AdminMessageTest, FramesCrossTheConnectionAndOversizedOnesEndIt) {
    Pair pair;
    CAdminMessage server(&pair.server);
    server.PutInt(0);
    server.PutString("TessaroDB;");
    ASSERT_EQ(server.Send(), 0);
    const auto reply = pair.client.ReceiveFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Bytes{0, 0, 0, 0, 'T', 'e', 's', 's', 'a', 'r', 'o', 'D', 'B', ';', 0, 0}));

    ASSERT_EQ(pair.client.SendFrame(fwd::BuildAdminHello(0, 1, "admin", "pw")), 0);
    ASSERT_EQ(server.Receive(), 0);
    fwd::AdminBodyReader hello(server.Received());
    EXPECT_EQ(hello.Int(), 0);
    EXPECT_EQ(hello.Byte(), 1);
    EXPECT_EQ(hello.String(), "admin");
    EXPECT_EQ(hello.String(), "pw");
    EXPECT_FALSE(hello.Byte());
    EXPECT_TRUE(hello.AtEnd());

    // A length above 10000 is refused without reading the body.
    const std::uint8_t huge[] = {0, 0, 0x27, 0x11};
    ASSERT_EQ(::send(pair.client.handle(), huge, sizeof huge, MSG_NOSIGNAL), 4);
    EXPECT_EQ(server.Receive(), fwd::kAdminReceiveFailed);
    EXPECT_LT(pair.server.handle(), 0);
}

TEST(AdminMessageTest, TheReaderNeverReadsPastTheBody) {
    const Bytes body{0, 0, 1};
    fwd::AdminBodyReader reader(body);
    EXPECT_FALSE(reader.Int());
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_EQ(reader.Byte(), 0);
    EXPECT_FALSE(fwd::AdminBodyReader(Bytes{'a', 'b'}).String());
    EXPECT_EQ(CAdminMessage::GetInt(Bytes{0, 0, 0x05, 0xFA}, 0), 1530);
    EXPECT_FALSE(CAdminMessage::GetInt(body, 2));
}

TEST(AdminMessageTest, AShutdownEndsABlockingReceive) {
    Pair pair;
    std::thread stop([&] { pair.server.Shutdown(); });
    EXPECT_FALSE(pair.server.ReceiveFrame());
    stop.join();
    CStreamSocket none;
    EXPECT_EQ(none.CreateOnPort(0), -1);
}

}  // namespace
