// Workstations over real loopback connections: who is let in, how the stream is cut into
// records, and what the hub log shows.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/diag_log.h"
#include "batch/open_batches.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "plugin_builder/sample.h"
#include "routines/hub_routines.h"
#include "tests/hub_fixture.h"
#include "transaction/transaction.h"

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

TEST_F(HubSocketTest, TheDiagnosticsShowNoCardNumberHoweverTheStreamBreaks) {
    Hub().diagnosticsOn = true;
    Connect();
    // The number arrives in two pieces, the second after the log has written the first.
    Send("KifaIA000000\tPING\tPANN=41111111");
    ASSERT_TRUE(Until([&] { return listener->Count() == 1; }));
    loop.Poll();
    win32::clock::advance_ms(5000);
    Send("11111111\x1E");
    ASSERT_TRUE(Received("PING"));
    CDiagLog::Close();
    std::string log;
    for (const auto& f : std::filesystem::directory_iterator(folder)) {
        if (f.path().filename().string().find("DIAG") == std::string::npos) continue;
        std::ifstream in(f.path(), std::ios::binary);
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("PANN=000000000000111"), std::string::npos) << log;
    EXPECT_EQ(log.find("41111111"), std::string::npos);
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

// A station from a chosen loopback address, read without blocking while the hub's loop runs.
struct RawStation {
    explicit RawStation(const char* from, std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &a.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        a.sin_port = htons(port);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawStation() { ::close(fd); }
    void Send(const std::string& bytes) const { (void)::send(fd, bytes.data(), bytes.size(), 0); }
    const std::string& Read() {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            received.append(buffer, std::size_t(n));
        return received;
    }
    int fd = -1;
    bool connected = false;
    std::string received;
};

TEST_F(HubSocketTest, AnApprovedSaleIsPushedToTheBatchsOtherStationsNotTheSender) {
    RawStation ws1("127.0.0.1", listener->Port()), ws2("127.0.0.2", listener->Port());
    ASSERT_TRUE(ws1.connected && ws2.connected);
    ws1.Send("KifaIA000000\tLOGON\tWS1\x1E");
    ws2.Send("KifaIA000000\tLOGON\tWS2\x1E");
    // The manual clock moves on while waiting, so a missing record ends the wait.
    const auto has = [&](RawStation& s, const std::string& text) {
        return Until([&] {
            win32::clock::advance_ms(10);
            return s.Read().find(text) != std::string::npos;
        });
    };
    ASSERT_TRUE(has(ws1, "LOGON\tWS1\x1E\x1E") && has(ws2, "LOGON\tWS2\x1E\x1E"));
    ws1.Send("KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E");
    ASSERT_TRUE(Until([] { return PrimaryAgency()->queue.Count() == 1; }));
    // The sale opened the merchant's batch, which both stations were told of.
    ASSERT_TRUE(has(ws1, "OPEN\x1E") && has(ws2, "OPEN\x1E"));
    ws1.received.clear();
    ws2.received.clear();
    // North approves it as the line's end does.
    CTransaction* sale = PrimaryAgency()->PopTransaction();
    sale->SetField16(txn::kStatus, kStatusApproved);
    sale->SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, "123456", 6);
    sale->SetText(txn::kResponse, txn::kResponseSlot, "APPROVED", 8);
    sale->AssignItemNumber();
    sale->Save();
    NotifyStationsOfTransaction(sale->workStation, sale);
    PostTransactionResponse(sale);
    AnswerFinishedTransactions();

    const std::string answer = "KifaRT002011\tSTAT=1\tRSPT=APPROVED\tAUTH=123456\x1E";
    ASSERT_TRUE(has(ws1, answer)) << ws1.received;
    ASSERT_TRUE(has(ws2, answer)) << ws2.received;
    loop.Poll();
    EXPECT_EQ(ws1.Read(), answer) << "the sender gets its answer only";
    EXPECT_EQ(ws2.Read(), answer);
}

class HubSocketBookingTest : public HubSocketTest {
  protected:
    std::vector<std::string> Plugins() const override {
        return {builder::SamplePlugin(), HubReplyLayouts(true)};
    }
};

TEST_F(HubSocketBookingTest, AReturnBookedWithoutACallIsPushedToTheBatchsOtherStations) {
    SetReturnOption(2);
    RawStation ws1("127.0.0.1", listener->Port()), ws2("127.0.0.2", listener->Port());
    ASSERT_TRUE(ws1.connected && ws2.connected);
    ws1.Send("KifaIA000000\tLOGON\tWS1\x1E");
    ws2.Send("KifaIA000000\tLOGON\tWS2\x1E");
    const auto has = [&](RawStation& s, const std::string& text) {
        return Until([&] {
            win32::clock::advance_ms(10);
            // The idle loop's answers.
            AnswerFinishedTransactions();
            return s.Read().find(text) != std::string::npos;
        });
    };
    ASSERT_TRUE(has(ws1, "LOGON\tWS1\x1E\x1E") && has(ws2, "LOGON\tWS2\x1E\x1E"));
    ws1.Send("KifaIT002011\tTYPE=3\tSTAT=1\tPANN=4111111111111111\tEXPD=1228\tAMNT=5.00\tMRCH=M1\x1E");
    const std::string booked = "KifaRT002011\tSTAT=1\t";
    ASSERT_TRUE(has(ws1, booked)) << ws1.received;
    ASSERT_TRUE(has(ws2, booked)) << ws2.received;
    EXPECT_EQ(PrimaryAgency()->queue.Count(), 0);
}

}  // namespace
}  // namespace orlen::testing
