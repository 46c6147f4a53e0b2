#include <gtest/gtest.h>

#include "common/server_connections.h"
#include "forward_client_folder.h"
#include "scripted_peer.h"

namespace {

TEST(Script, LinesAnswerInTurnTheLastRepeating) {
    fwdsim::Script script;
    ASSERT_TRUE(script.Parse("# a comment\n10|1003\n10|0|session=77|0=00|2=APPROVAL PHONEY\n"
                             "*|5\n"));
    EXPECT_EQ(1003, script.For(10, 0).status);
    const fwdsim::Answer second = script.For(10, 1);
    EXPECT_EQ(0, second.status);
    EXPECT_EQ(77, second.session);
    ASSERT_EQ(2u, second.fields.size());
    EXPECT_EQ("APPROVAL PHONEY", second.fields[1].second);
    EXPECT_EQ(0, script.For(10, 9).status);
    EXPECT_EQ(5, script.For(20, 0).status);
    fwdsim::Script none;
    EXPECT_EQ(10, none.For(20, 0).status);
    int bad = 0;
    for (const char* wrong : {"x|0\n", "10\n", "10|0|4x=1\n", "10|0|5=unknown id\n"}) {
        EXPECT_FALSE(fwdsim::Script().Parse(wrong, &bad)) << wrong;
        EXPECT_EQ(1, bad);
    }
}

TEST(Log, CardDataAndPasswordsAreMasked) {
    fwd::CTransactionMessage m;
    m.SetTransactionCode(10);
    m.SetAccountNumber("4111111111111111");
    m.SetTrack2Data("4111111111111111=2812");
    m.SetSessionPassword("pw");
    m.SetPurchaseAmount("1999");
    EXPECT_EQ("request code=10 session=-1 30=[************1111] 33=[*********************] "
              "40=[1999] 2502=[**]",
              fwdsim::LogLine(m));
}

TEST(Peer, AnswersEachRequestOfAConnectionByItsCode) {
    testing_support::ClientFolder folder;
    fwdsim::Script script;
    ASSERT_TRUE(script.Parse("20|0|1=ABC\n20|1003\n"));
    fwdsim::ScriptedPeer peer(std::move(script));
    fwd::CStoreInformation store;
    store.SetStoreName("Web");
    store.SetMerchantNumber("999999999911");
    store.SetStoreNumber("0011");
    store.SetServerAddress("127.0.0.1");
    store.SetServerPort(peer.port());
    ASSERT_EQ(1, store.Save());
    fwd::CServerConnections connections;
    for (const int expected : {0, 1003}) {
        fwd::CTransactionMessage m;
        m.SetTransactionCode(20);
        ASSERT_EQ(0, connections.SendRequest("Web", m));
        ASSERT_EQ(0, connections.ReceiveReply("Web", m));
        EXPECT_EQ(expected, m.GetReturnStatus());
        if (expected == 0) {
            EXPECT_EQ("ABC", std::string(m.GetApprovalCode()));
        }
    }
    ASSERT_EQ(2u, peer.Requests().size());
    EXPECT_EQ("999999999911", std::string(peer.Requests()[0].GetMerchantNumber()));
    EXPECT_EQ(1, peer.Connections());
}

}  // namespace
