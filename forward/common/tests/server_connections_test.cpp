#include "common/server_connections.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "common/frame.h"
#include "common/wire_message.h"
#include "forward_client_folder.h"
#include "recording_peer.h"
#include "win32/clock.h"

namespace {

using fwd::Bytes;
using fwd::CServerConnection;
using fwd::CTransactionMessage;
using fwd::CTransactionPacket;
using testing_support::RecordingPeer;

Bytes Reply(std::int32_t status, std::string_view approval = "") {
    CTransactionPacket reply;
    reply.SetTransactionCode(20);
    reply.SetReturnStatus(status);
    reply.SetApprovalCode(approval);
    reply.Serialize();
    return reply.GetBuffer();
}

std::optional<Bytes> Exchange(int port, fwd::ClientTimeouts timeouts = {}) {
    CServerConnection connection(timeouts);
    if (connection.Connect("127.0.0.1", port) != 0) return std::nullopt;
    if (connection.Send(Reply(0)) != 0) return std::nullopt;
    return connection.Receive();
}

TEST(ServerConnection, RepliesAreReadWholeHoweverTheyArriveAndRefusedPastTheLimit) {
    const Bytes body = Reply(7, "ABCDEF");
    const Bytes frame = fwd::BuildFrame(body);
    const Bytes big(1000, 0x41), bigger(1001, 0x41);
    struct Case {
        const char* what;
        std::vector<Bytes> pieces;
        std::optional<Bytes> want;
    } cases[] = {
        {"one piece", {frame}, body},
        {"prefix in 2 + 2, body in three",
         {Bytes(frame.begin(), frame.begin() + 2), Bytes(frame.begin() + 2, frame.begin() + 4),
          Bytes(frame.begin() + 4, frame.begin() + 9), Bytes(frame.begin() + 9, frame.end() - 3),
          Bytes(frame.end() - 3, frame.end())},
         body},
        {"1000 bytes", {fwd::BuildFrame(big)}, big},
        {"1001 bytes", {fwd::BuildFrame(bigger)}, std::nullopt},
        {"closed before the reply", {}, std::nullopt},
        {"closed within the body", {Bytes(frame.begin(), frame.end() - 1)}, std::nullopt},
    };
    RecordingPeer peer;
    for (const auto& c : cases) {
        peer.AnswerWith(c.pieces);
        EXPECT_EQ(c.want, Exchange(peer.port())) << c.what;
    }
}

TEST(ServerConnection, ARefusingPortIsTriedTwentyTimes) {
    CServerConnection connection;
    EXPECT_EQ(fwd::kConnConnectFailed,
              connection.Connect("127.0.0.1", testing_support::RefusingPort()));
    EXPECT_EQ(20, connection.attempts());
    EXPECT_EQ(fwd::kConnNoAddress, CServerConnection().Connect("", 1530));
}

TEST(ServerConnection, ASilentServerFailsOnceThePlatformClockPassesTheBound) {
    RecordingPeer peer;
    peer.StaySilent();
    win32::clock::use_manual({2026, 12, 30, 12, 0, 0, 3});
    auto reply = std::async(std::launch::async, [&] { return Exchange(peer.port()); });
    ASSERT_TRUE(peer.WaitForRequest());
    win32::clock::advance_ms(130'000);
    EXPECT_EQ(std::nullopt, reply.get());
    win32::clock::use_real();
}

struct Merchants : ::testing::Test {
    testing_support::ClientFolder folder;
    RecordingPeer first, second;
};

TEST_F(Merchants, AMerchantGoesToItsFirstServerAndOneWithoutAddressIsUnknown) {
    folder.WriteIni(
        "[MerchantNumber]\nA=111\nB=111\nC=222\n[111]\nRemoteIP1=127.0.0.1\n"
        "RemotePort1=" +
        std::to_string(first.port()) + "\n[111]\nRemotePort1=" + std::to_string(second.port()) +
        "\n[222]\nRemotePort1=" + std::to_string(second.port()) + "\n");
    first.AnswerBody(Reply(0));
    fwd::CMerchantConnections connections;
    CTransactionMessage message;
    message.SetTransactionCode(86);
    message.SetMerchantNumber("111");
    ASSERT_EQ(0, connections.SendRequest(message));
    CTransactionMessage reply;
    EXPECT_EQ(0, connections.ReceiveReply("111", reply));
    EXPECT_EQ(0, reply.GetReturnStatus());
    EXPECT_EQ(1, first.Connections());
    EXPECT_EQ(0, second.Connections());

    message.SetMerchantNumber("222");
    EXPECT_EQ(fwd::kConnUnknownMerchant, fwd::CMerchantConnections().SendRequest(message));
    EXPECT_EQ(0, second.Connections());
}

TEST_F(Merchants, WithoutTheFileEveryMerchantIsUnknown) {
    CTransactionMessage message;
    message.SetTransactionCode(86);
    message.SetMerchantNumber("111");
    EXPECT_EQ(fwd::kConnUnknownMerchant, fwd::CMerchantConnections().SendRequest(message));
}

}  // namespace
