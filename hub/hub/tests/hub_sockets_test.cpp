// Workstations over real loopback connections: who is let in, how the stream is cut into
// records, and what the hub log shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "routines/hub_routines.h"
#include "tests/hub_fixture.h"

namespace orlen::testing {
namespace {

class HubSocketTest : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        listener = std::make_unique<CLsnSocket>(loop);
        ASSERT_EQ(listener->Listen(0), 0);
        AttachMessageServer(*listener);
    }
    void TearDown() override {
        client.reset();
        listener.reset();
        loop.Poll();
        HubTest::TearDown();
    }
    void Connect() {
        client = std::make_unique<net::TcpSocket>(loop);
        client->onReceive = [this](int) {
            char buffer[4096];
            const int n = client->Receive(buffer, sizeof buffer);
            if (n > 0) received.append(buffer, std::size_t(n));
        };
        client->onClose = [this](int) { closed = true; };
        ASSERT_EQ(client->Connect("127.0.0.1", listener->Port()), 0);
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(client->Send(bytes.data(), int(bytes.size())), int(bytes.size()));
    }
    bool Until(const std::function<bool()>& done) { return loop.RunUntil(done, 10000); }
    bool Received(const std::string& bytes) {
        return Until([&] { return received.find(bytes) != std::string::npos; });
    }

    net::UiLoop loop;
    std::unique_ptr<CLsnSocket> listener;
    std::unique_ptr<net::TcpSocket> client;
    std::string received;
    bool closed = false;
};

TEST_F(HubSocketTest, ADefinedWorkstationLogsOnAndIsAnsweredOnItsConnection) {
    Connect();
    ASSERT_TRUE(Until([&] { return listener->Count() == 1; }));
    Send("KifaIA000000\tPING\x1E");
    ASSERT_TRUE(Received("KifaRA000000\tPING\x1E\x1E"));
    received.clear();
    Send("KifaIA000000\tLOGON\tWS1\x1E");
    ASSERT_TRUE(Received("KifaRA000000\tLOGON\tWS1\x1E\x1E"));
    EXPECT_EQ(received,
              "KifaIA000000\tOPTIONS\tSETTLEOK\t\x1E"
              "KifaRA000000\tLOGON\tWS1\x1E\x1E");
    EXPECT_TRUE(host.Logged("Workstation WS1  127.0.0.1 connected."));
    EXPECT_EQ(Hub().totalConnects, 1);
    EXPECT_EQ(Hub().clientsLoggedOn, 1);

    // The station's notices reach it; once it has gone they are dropped.
    CWorkStationLink* ws1 = Station("WS1");
    received.clear();
    ws1->Ping();
    ASSERT_TRUE(Received("KifaIA000000\tPING\x1E"));
    const ConnectionId gone = ws1->connection;
    client.reset();
    ASSERT_TRUE(Until([&] { return listener->Count() == 0; }));
    EXPECT_TRUE(host.Logged("Workstation WS1  127.0.0.1 disconnected."));
    EXPECT_EQ(Hub().clientsLoggedOn, 0);
    EXPECT_FALSE(ws1->LoggedOn());
    EXPECT_EQ(SendToWorkStation(gone, "x", 1), 0);
}

TEST_F(HubSocketTest, RecordsAreCutFromTheStreamWhereverItBreaks) {
    Connect();
    // Two in one segment, then one split across two.
    Send("KifaIA000000\tPING\x1E" "KifaIA000000\tHELLO\x1E" "KifaIA0000");
    ASSERT_TRUE(Received("KifaRA000000\tERROR\x1E"));
    Send("00\tPING\x1E");
    ASSERT_TRUE(Until([&] { return received.size() >= 3 * 19; }));
    EXPECT_EQ(received,
              "KifaRA000000\tPING\x1E\x1E"
              "KifaRA000000\tERROR\x1E"
              "KifaRA000000\tPING\x1E\x1E");
}

TEST_F(HubSocketTest, AStreamWithoutRecordEndsIsClosed) {
    Connect();
    ASSERT_TRUE(Until([&] { return listener->Count() == 1; }));
    Send(std::string(5000, 'A'));
    ASSERT_TRUE(Until([&] { return closed; }));
    EXPECT_TRUE(host.Logged("Workstation WS1  127.0.0.1 record too long."));
    EXPECT_EQ(listener->Count(), 0u);
}

TEST_F(HubSocketTest, AnUndefinedAddressIsClosedAtOnce) {
    // 127.0.0.1 is no station's address now.
    CWorkStationLink* ws1 = Station("WS1");
    const std::uint32_t other = 0x0900007F;  // 127.0.0.9
    std::memcpy(ws1->identity, &other, 4);
    Connect();
    ASSERT_TRUE(Until([&] { return closed; }));
    EXPECT_TRUE(host.Logged("This workstation or merchant is not defined to Hub"));
    EXPECT_TRUE(host.Logged("===> 127.0.0.1  "));
    EXPECT_TRUE(host.Logged("127.0.0.1 disconnected."));
    EXPECT_EQ(Hub().totalConnects, 0);
    EXPECT_EQ(listener->Count(), 0u);
}

}  // namespace
}  // namespace orlen::testing
