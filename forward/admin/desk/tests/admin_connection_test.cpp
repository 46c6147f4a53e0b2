#include "admin_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "admin_peer.h"

namespace {

using fwd::AdminConnectionLost;
using fwd::Bytes;
using fwd::CAdminConnection;
using fwd::CStreamSocket;
using fwd::testing::AdminPeer;
using fwd::testing::Reply;

// A connection object on a socket connected to the peer.
struct Client {
    CStreamSocket socket;
    CAdminConnection connection{&socket};
    explicit Client(const AdminPeer& peer) {
        EXPECT_GE(socket.Connect("127.0.0.1", peer.port()), 0);
    }
};

TEST(AdminConnectionTest, RequestsGoOutAsTheirBytes) {
    AdminPeer peer({Reply(0), Reply(0, {17, 0, 0, 0x30, 0x39}), Reply(0, {21, 'A', 0}), Reply(0),
                    Reply(0, {0, 0, 0, 4})});
    Client client(peer);
    EXPECT_EQ(client.connection.Logon("", ""), 0);
    std::int32_t days = 0;
    EXPECT_EQ(client.connection.GetAgeWarn(days), 0);
    EXPECT_EQ(days, 12345);
    std::string name;
    EXPECT_EQ(client.connection.GetStoreName(3, name), 0);
    EXPECT_EQ(name, "A");
    EXPECT_EQ(client.connection.SetTimeoutLimitEnabled(2, 1), 0);
    std::int32_t stores = 0;
    EXPECT_EQ(client.connection.GetStoreCount(stores), 0);
    EXPECT_EQ(stores, 4);
    EXPECT_EQ(peer.Requests(), (std::vector<Bytes>{
                                   {0, 0, 0, 0, 0, 0, 0, 0},
                                   {3, 17, 0},
                                   {5, 0, 0, 0, 3, 21, 0},
                                   {23, 0, 0, 0, 2, 53, 1, 0},
                                   {12, 0},
                               }));
}

TEST(AdminConnectionTest, GetRuleForEchoesStatusesAndSignedBytes) {
    AdminPeer peer(
        {Reply(0, {41, 0, 0, 0, 5}), Reply(9), Reply(0, {7, 0xFF}), Reply(0, {40, 0, 0, 0, 5})});
    Client client(peer);
    std::int32_t state = -5;
    EXPECT_EQ(client.connection.GetServerState(state), 7);
    EXPECT_EQ(state, -5);
    std::string name = "kept";
    EXPECT_EQ(client.connection.GetStoreName(99, name), 9);
    EXPECT_EQ(name, "kept");
    std::int32_t trace = 0;
    EXPECT_EQ(client.connection.GetTraceValue(trace), 0);
    EXPECT_EQ(trace, -1);
    EXPECT_EQ(client.connection.GetServerState(state), 0);
    EXPECT_EQ(state, 5);
}

TEST(AdminConnectionTest, ATextThatDoesNotFitIsNeverSent) {
    AdminPeer peer({Reply(0)});
    Client client(peer);
    EXPECT_EQ(client.connection.SetComments(std::string(1100, 'c')), 13);
    // Exactly filling the buffer would leave no room for the closing byte.
    EXPECT_EQ(client.connection.SetComments(std::string(1021, 'c')), 13);
    EXPECT_EQ(client.connection.SetComments(std::string(1020, 'c')), 0);
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].size(), 1024u);
}

TEST(AdminConnectionTest, AFailedReceiveLosesTheConnectionForGood) {
    AdminPeer peer({std::nullopt});
    Client client(peer);
    try {
        client.connection.StopAccepting();
        FAIL() << "no exception";
    } catch (const AdminConnectionLost& lost) {
        EXPECT_EQ(lost.code, 1);
    }
    try {
        client.connection.SettleNow();
        FAIL() << "no exception";
    } catch (const AdminConnectionLost& lost) {
        EXPECT_EQ(lost.code, 2);
    }
    EXPECT_EQ(peer.Requests(), (std::vector<Bytes>{{9, 0}}));
}

TEST(AdminConnectionTest, AReplyEndingInsideItsValueIsAFailedReceive) {
    const Bytes truncated[] = {{0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 10, 'a', 'b'}};
    for (const Bytes& reply : truncated) {
        AdminPeer peer({reply});
        Client client(peer);
        std::string comments = "kept";
        EXPECT_THROW(client.connection.GetComments(comments), AdminConnectionLost);
        EXPECT_EQ(comments, "kept");
        EXPECT_LT(client.socket.handle(), 0);
    }
}

TEST(AdminConnectionTest, AWrongTypeOrUnknownFieldIsRefusedUnsent) {
    AdminPeer peer({Reply(0)});
    Client client(peer);
    std::int32_t number = 0;
    std::string text;
    EXPECT_EQ(client.connection.GetServerField(10, number), 7);
    EXPECT_EQ(client.connection.GetServerField(14, text), 7);
    EXPECT_EQ(client.connection.SetServerField(40, 1), 7);
    EXPECT_EQ(client.connection.ReloadGroups(), 0);
    EXPECT_EQ(peer.Requests(), (std::vector<Bytes>{{30, 0}}));
}

}  // namespace
