// A TCP/IP agency's host links over loopback: what the hub log shows as they start, fail and
// stop, the retry the hub queue holds, how host frames come out of the socket, and a sale sent
// by the agency's thread and answered through its receive script against the simulated host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/platform.h"
#include "hostlink/tcp_host_connection.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"
#include "tcp_host.h"
#include "tests/hub_fixture.h"
#include "transaction/transaction.h"

namespace orlen::testing {
namespace {

namespace b = builder;

using Replies = std::vector<std::string>;

constexpr int kSendScript = 50, kReceiveScript = 51, kSpinScript = 52;
constexpr int kRequest = 50, kAnswerSequence = 51, kAnswer = 52;
constexpr int kStringRegister1 = 0x000B, kAccount = 0x0801, kTotal = 0x0803,
              kApprovalCode = 0x0804, kStatus = 0x080B, kResponse = 0x0811, kSequence = 0x0828;
constexpr int kPadRight = 0x01, kDigitsOnly = 0x08;
// The request's fixed widths: sequence, FS, account, FS, total.
constexpr int kRequestLength = 6 + 1 + 19 + 1 + 10;

// The agency's scripts on its host links: the send script writes each queued transaction as a
// length-prefixed frame and keeps it waiting; the receive script finds the transaction by the
// sequence the host answers with and reads its answer.
std::string HostLinkScripts() {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", kRequestLength + 2);
    const std::string head = digits + std::string("\xFF\x00", 2);
    b::Script send;
    send.Words({b::kForEach, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})
        .Say(head)
        .MakePacket(kRequest)
        .SendPacket()
        .Words({41, 600})  // AddWaitQueue
        .EndFor()
        .Exit();
    b::Script receive;
    receive.ParsePacket(kAnswerSequence)
        .Words({42, 0, 1, kStringRegister1, 0, 0, 0, kSequence, 0, 0, 0})  // SearchWaitQueue
        .Exit()
        .Tag(1)
        .ParsePacket(kAnswer)
        .StringIf(2, kResponse, b::kEqual, "APPROVED")
        .SetNumeric(kStatus, 2)
        .Exit()
        .Tag(2)
        .SetNumeric(kStatus, 1)
        .Exit();
    b::PackTemplate request;
    request.Text(kSequence, 6, kPadRight)
        .Literal("\x1C")
        .Text(kAccount, 19, kPadRight)
        .Literal("\x1C")
        .Text(kTotal, 10, kPadRight | kDigitsOnly)
        .End();
    b::Script spin;
    spin.Say("SPIN").Tag(1).Goto(1);
    b::PluginFile file;
    file.Add("ScrP", kSendScript, "Send", send.bytes())
        .Add("ScrP", kSpinScript, "Spin", spin.bytes())
        .Add("ScrP", kReceiveScript, "Receive", receive.bytes())
        .Add("PacK", kRequest, "Request", request.bytes())
        .Add("PpcK", kAnswerSequence, "Answer's sequence",
             b::ParseTemplate().Field(kStringRegister1, 0x1C).End().bytes())
        .Add("PpcK", kAnswer, "Answer",
             b::ParseTemplate()
                 .Field(0, 0x1C)
                 .Field(kResponse, 0x1C)
                 .Field(kApprovalCode, 0x1C)
                 .End()
                 .bytes());
    return file.bytes();
}

void SetPText(Byte* at, const std::string& text) {
    at[0] = Byte(text.size());
    std::memcpy(at + 1, text.data(), text.size());
}

class TcpHostLinkTest : public HubTest {
  protected:
    std::vector<std::string> Plugins() const override {
        return {b::SamplePlugin(), HubReplyLayouts(), HostLinkScripts()};
    }
    void SetUp() override {
        HubTest::SetUp();
        agency = FirstAgency();
        ASSERT_NE(agency, nullptr);
        ASSERT_NE(agency->commSettings, nullptr);
        agency->entry[kAgencyDedicatedLine] = 1;
    }
    void TearDown() override {
        StopAgencyConnections(agency);
        agency->entry[kAgencyDedicatedLine] = 0;
        agency->entry[kAgencyFraming] = 0;
        hosts.clear();
        primaryHost.reset();
        backupHost.reset();
        loop.Poll();
        HubTest::TearDown();
    }
    void Hosts(int primaryPort, int backupPort) {
        SetPText(agency->commSettings + 22, "127.0.0.1");
        SetPText(agency->commSettings + 58, std::to_string(primaryPort));
        SetPText(agency->commSettings + 94, "127.0.0.1");
        SetPText(agency->commSettings + 130, std::to_string(backupPort));
    }
    std::uint16_t Listen(std::unique_ptr<net::TcpListener>& listener) {
        listener = std::make_unique<net::TcpListener>(loop);
        EXPECT_EQ(listener->Listen(0), 0);
        listener->onAccept = [this, raw = listener.get()] {
            auto socket = std::make_unique<net::TcpSocket>(loop);
            if (raw->Accept(*socket) == 0) hosts.push_back(std::move(socket));
        };
        return listener->LocalPort();
    }
    // The hub queue's items of the kind.
    std::vector<HubQueueItem*> Queued(std::int32_t kind) {
        std::vector<HubQueueItem*> items;
        CQueue& queue = HubQueue();
        for (CListItem* item = queue.First(); item != nullptr; item = item->next) {
            auto* due = static_cast<HubQueueItem*>(item);
            if (due->kind == kind) items.push_back(due);
            if (item == queue.Last()) break;
        }
        return items;
    }
    // Starts the agency's links and runs the loop until both stand.
    void StartLinks() {
        StartAgencyConnections(agency, loop);
        ASSERT_TRUE(loop.RunUntil([&] { return agency->secondaryConnection != nullptr; }, 10000));
    }
    CTcpHostConnection* Primary() {
        return static_cast<CTcpHostConnection*>(agency->primaryConnection);
    }
    void SetEntryWord(std::size_t offset, int value) {
        agency->entry[offset] = Byte(value);
        agency->entry[offset + 1] = Byte(value >> 8);
    }
    void HostSends(const std::string& bytes) {
        ASSERT_FALSE(hosts.empty());
        ASSERT_EQ(hosts[0]->Send(bytes.data(), int(bytes.size())), int(bytes.size()));
    }

    net::UiLoop loop;
    CAgency* agency = nullptr;
    std::unique_ptr<net::TcpListener> primaryHost, backupHost;
    std::vector<std::unique_ptr<net::TcpSocket>> hosts;
};

TEST_F(TcpHostLinkTest, RefusedLinkIsLoggedAndRetriedThirtySecondsLater) {
    std::uint16_t port = Listen(primaryHost);
    primaryHost.reset();  // nothing listens there now
    Hosts(port, port);
    const std::uint32_t now = GetTicks();
    StartAgencyConnections(agency, loop);
    // The connect does not wait: the refusal comes through the loop.
    ASSERT_TRUE(loop.RunUntil([&] { return !Queued(kQueueStartAgency).empty(); }, 10000));
    const std::string line = "Unable to start connection - 127.0.0.1 : " + std::to_string(port);
    EXPECT_TRUE(host.Logged(line));
    EXPECT_TRUE(host.Logged("Network error 10061: ")) << host.lines.front();
    EXPECT_EQ(agency->primaryConnection, nullptr);
    EXPECT_EQ(agency->secondaryConnection, nullptr);  // not tried without a primary
    const auto retries = Queued(kQueueStartAgency);
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(retries[0]->value1, agency->number);
    EXPECT_EQ(retries[0]->deadline - now, kAgencyRetryTicks);
}

TEST_F(TcpHostLinkTest, LinksStartCutFramesAndStop) {
    const std::uint16_t primary = Listen(primaryHost), backup = Listen(backupHost);
    Hosts(primary, backup);
    StartLinks();
    ASSERT_NE(agency->primaryConnection, nullptr);
    for (int port : {primary, backup})
        EXPECT_TRUE(host.Logged("Connection started - 127.0.0.1 : " + std::to_string(port)));
    ASSERT_TRUE(loop.RunUntil([&] { return hosts.size() == 2; }, 10000));

    std::vector<std::string> messages;
    Primary()->onHostMessage = [&](const std::string& m) { messages.push_back(m); };
    const std::string frame = std::string("012\xFF\x00", 5) + "0123456789";
    HostSends(frame + frame + std::string("004\xFF\x00", 5) + "AB");
    ASSERT_TRUE(loop.RunUntil([&] { return messages.size() == 3; }, 10000));
    EXPECT_EQ(messages, (std::vector<std::string>{"0123456789", "0123456789", "AB"}));

    const std::string written = "KifaIT";
    Primary()->Write(reinterpret_cast<const std::uint8_t*>(written.data()), 6, 0, false);
    std::string got;
    hosts[0]->onReceive = [&](int) {
        char buffer[64];
        const int n = hosts[0]->Receive(buffer, sizeof buffer);
        if (n > 0) got.append(buffer, std::size_t(n));
    };
    ASSERT_TRUE(loop.RunUntil([&] { return got == written; }, 10000));

    StopAgencyConnections(agency);
    for (int port : {primary, backup})
        EXPECT_TRUE(host.Logged("Connection stopped - 127.0.0.1 : " + std::to_string(port)));
    EXPECT_EQ(agency->primaryConnection, nullptr);
}

// A head that is no length, and the host closing its end, both restart the agency's links
// through the hub queue.
TEST_F(TcpHostLinkTest, LengthErrorAndHostCloseRestartTheLinks) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "host closes" : "length error");
        const std::uint16_t port = Listen(primaryHost);
        Hosts(port, port);
        StartAgencyConnections(agency, loop);
        ASSERT_TRUE(loop.RunUntil([&] { return hosts.size() == 2; }, 10000));
        if (close) {
            hosts[0]->Close();
        } else {
            HostSends(std::string("012A\x00", 5) + "0123456789");
        }
        ASSERT_TRUE(loop.RunUntil([&] { return !Queued(kQueueRestartAgencies).empty(); }, 10000));
        if (!close) {
            EXPECT_TRUE(host.Logged("Message length error"));
        }
        while (CListItem* item = HubQueue().First()) {
            HubQueue().Remove(item);
            delete item;
        }
        TakeAgencyRestart(agency->number);
        StopAgencyConnections(agency);
        hosts.clear();
    }
}

// A host that drops the link: our end closes at once, and the restart waits, twice as long
// after each drop up to the longest wait; once the host answers the waits start short again.
TEST_F(TcpHostLinkTest, ADroppedLinkIsClosedAndRestartedAfterAWaitThatDoubles) {
    SetHostLinkRetry(1000, 3000);
    const std::uint16_t port = Listen(primaryHost);
    Hosts(port, port);
    struct Case {
        std::uint32_t waitMs;
        bool answered;  // the host sends a message before it drops the link
    } cases[] = {{1000, false}, {2000, false}, {3000, false}, {3000, false}, {1000, true}};
    for (const Case& c : cases) {
        const std::uint32_t waitMs = c.waitMs;
        SCOPED_TRACE(waitMs);
        StartLinks();
        ASSERT_TRUE(loop.RunUntil([&] { return hosts.size() == 2; }, 10000));
        if (c.answered) {
            bool handled = false;
            Primary()->onHostMessage = [&](const std::string&) { handled = true; };
            HostSends(std::string("004\xFF\x00", 5) + "AB");
            ASSERT_TRUE(loop.RunUntil([&] { return handled; }, 10000));
        }
        hosts[0]->Close();
        ASSERT_TRUE(loop.RunUntil([&] { return !Queued(kQueueRestartAgencies).empty(); }, 10000));
        EXPECT_FALSE(Primary()->Connected());
        const auto restarts = Queued(kQueueRestartAgencies);
        ASSERT_EQ(restarts.size(), 1u);
        const std::uint32_t left = restarts[0]->deadline - GetTicks();
        EXPECT_LE(left, waitMs * 60 / 1000);
        EXPECT_GE(left + 30, waitMs * 60 / 1000);
        while (CListItem* item = HubQueue().First()) {
            HubQueue().Remove(item);
            delete item;
        }
        TakeAgencyRestart(agency->number);
        StopAgencyConnections(agency);
        hosts.clear();
    }
}

TEST_F(TcpHostLinkTest, ASaleForAnAgencyWithoutItsLinkIsAnsweredAtOnceAsDown) {
    Ask("KifaIA000000\tLOGON\tWS1\x1E");
    const Replies queued =
        Ask("KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E");
    Replies got = AnswerQueued();
    got.insert(got.begin(), queued.begin(), queued.end());
    ASSERT_EQ(got.size(), 1u);
    Byte name[32];
    agency->GetName(name);
    const std::string down = std::string(reinterpret_cast<char*>(name + 1), name[0]) + " is down";
    EXPECT_NE(got[0].find("\tSTAT=4\tRSPT=" + down + "\t"), std::string::npos) << got[0];
    EXPECT_EQ(WaitingTransactionCount(), 0);
}

// The queued sale goes out on the agency's thread, not through a dial-out; the simulated host's
// answer comes back on the UI loop, where the receive script matches it to the sale.
TEST_F(TcpHostLinkTest, AQueuedSaleGoesOutOnTheAgencyThreadAndItsAnswerFinishesIt) {
    SetEntryWord(kAgencyQueueScript, kSendScript);
    SetEntryWord(kAgencyReceiveScript, kReceiveScript);
    agencysim::TcpHost simulated({.ports = {0, 0}});
    std::string error;
    ASSERT_TRUE(simulated.Start(error)) << error;
    Hosts(simulated.Port(0), simulated.Port(1));
    StartLinks();

    Ask("KifaIA000000\tLOGON\tWS1\x1E");
    Replies got =
        Ask("KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E");
    EXPECT_FALSE(HasDialOutWork());
    got = RunUntilAnswered(loop, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("\tAUTH=654321"), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("\tSTAT=1\t"), std::string::npos) << got[0];
    const auto requests = simulated.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].size(), std::size_t(kRequestLength));
    EXPECT_NE(requests[0].find("\x1C" "4111111111111111   \x1C" "1999"), std::string::npos);
    EXPECT_EQ(agency->primaryConnection->WaitQueue().Count(), 0);
}

TEST_F(TcpHostLinkTest, DialOutsLeaveAgenciesWithAHostLinkAlone) {
    AddWaitingTransaction(agency, new CTransaction);
    EXPECT_TRUE(HasDialOutWork());
    CConnection link;
    agency->primaryConnection = &link;
    EXPECT_FALSE(HasDialOutWork());
    EXPECT_EQ(NextAgencyWithWork(nullptr, 1), nullptr);
    agency->primaryConnection = nullptr;
    EXPECT_EQ(NextAgencyWithWork(nullptr, 1), agency);
}

// While a script of the agency runs on the link, host frames wait for its reads, cut by the
// agency's framing; noise and a head that is no length are not records.
TEST_F(TcpHostLinkTest, ASynchronousReadTakesTheNextFrameInTheAgencysFraming) {
    struct Case {
        bool terminated;
        std::string sent;
        int result;
        std::string read;
    } cases[] = {
        {false, std::string("012\xFF\x00", 5) + "0123456789", 0, "0123456789"},
        {false, std::string("004\xFF\x00", 5) + "AB", 0, "AB"},
        {false, std::string("0X2\xFF\x00", 5) + "AB", 1, ""},
        {false, std::string("012A\x00", 5) + "0123456789", 1, ""},
        {true, "SEVEN\xFF\xFF" "HELLO-WORLD\xFF\xFF", 0, "HELLO-WORLD\xFF\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        agency->entry[kAgencyFraming] = c.terminated ? 1 : 0;
        const std::uint16_t port = Listen(primaryHost);
        Hosts(port, port);
        StartAgencyConnections(agency, loop);
        ASSERT_TRUE(loop.RunUntil([&] { return hosts.size() == 2; }, 10000));
        std::vector<std::string> handled;
        Primary()->onHostMessage = [&](const std::string& m) { handled.push_back(m); };
        int result = -1;
        std::string read;
        {
            CTcpHostConnection::ScriptSession session(*Primary());
            HostSends(c.sent);
            ASSERT_TRUE(loop.RunUntil(
                [&] {
                    std::uint8_t buffer[64];
                    std::int32_t count = sizeof buffer;
                    result = Primary()->Read(buffer, count, 0, nullptr);
                    read.assign(reinterpret_cast<char*>(buffer), std::size_t(count));
                    return result != 0 || count > 0;
                },
                10000));
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(read, c.read);
        loop.Poll();
        EXPECT_EQ(handled, std::vector<std::string>{});
        StopAgencyConnections(agency);
        hosts.clear();
    }
}

TEST_F(TcpHostLinkTest, AStoppedLinkIsNotOpenedAgainByAScript) {
    const std::uint16_t port = Listen(primaryHost);
    CTcpHostConnection link(agency, loop);
    link.SetHostAddress("127.0.0.1", port);
    bool stood = false;
    ASSERT_TRUE(link.BeginOpen([&](bool connected) { stood = connected; }));
    ASSERT_TRUE(loop.RunUntil([&] { return stood && hosts.size() == 1; }, 10000));
    EXPECT_TRUE(link.Open());
    link.Stop();
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(link.BeginOpen([](bool) {}));
    loop.Poll();
    EXPECT_EQ(hosts.size(), 1u);
}

// A send script that never ends: after ten seconds the session is aborted, what is queued is
// answered, and the thread is joined.
TEST_F(TcpHostLinkTest, AnAgencyThreadThatDoesNotLeaveIsAbortedAfterTenSeconds) {
    SetEntryWord(kAgencyQueueScript, kSpinScript);
    const std::uint16_t port = Listen(primaryHost);
    Hosts(port, port);
    StartLinks();
    Ask("KifaIA000000\tLOGON\tWS1\x1E");
    Ask("KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E");
    ASSERT_TRUE(loop.RunUntil([&] { return hosts.size() == 2; }, 10000));
    std::string got;
    hosts[0]->onReceive = [&](int) {
        char buffer[64];
        const int n = hosts[0]->Receive(buffer, sizeof buffer);
        if (n > 0) got.append(buffer, std::size_t(n));
    };
    // The script runs once what it says has come.
    ASSERT_TRUE(loop.RunUntil([&] { return got == "SPIN"; }, 10000));
    // Another call ending does not end this one.
    CloseProgressWindow();
    StopAgencyConnections(agency);
    EXPECT_TRUE(host.Logged("Agency session aborted - 127.0.0.1 : " + std::to_string(port)));
    EXPECT_EQ(agency->primaryConnection, nullptr);
    const Replies answered = AnswerQueued();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_NE(answered[0].find("\tSTAT=4\t"), std::string::npos) << answered[0];
}

// The sample's TCP/IP agencies against agencysim's TCP host: down without a link, approved over
// it in either framing.
class SouthTest : public HubTest {
  protected:
    std::vector<std::string> Plugins() const override {
        return {b::SamplePlugin(), HubReplyLayouts(), b::SouthPlugin()};
    }
    void TearDown() override {
        for (int number : {b::kSouthAgency, b::kSouthFfAgency})
            if (CAgency* agency = FindAgency(number)) StopAgencyConnections(agency);
        loop.Poll();
        HubTest::TearDown();
    }
    static std::string Sale(const std::string& card) {
        return "KifaIT002011\tTYPE=NA\tPANN=" + card + "\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E";
    }

    net::UiLoop loop;
};

TEST_F(SouthTest, ASaleIsAnsweredDownWithoutTheLinkAndApprovedOverItInEitherFraming) {
    struct Case {
        int agency;
        bool terminated;
        const char* card;
        const char* down;
    } cases[] = {
        {b::kSouthAgency, false, "5500000000000004", "South is down"},
        {b::kSouthFfAgency, true, "5610591081018250", "South FF is down"},
    };
    Ask("KifaIA000000\tLOGON\tWS1\x1E");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.down);
        CAgency* south = FindAgency(c.agency);
        ASSERT_NE(south, nullptr);
        ASSERT_TRUE(south->IsTcpIp());
        Replies got = Ask(Sale(c.card));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0].find(std::string("\tSTAT=4\tRSPT=") + c.down + "\t"), std::string::npos)
            << got[0];

        agencysim::TcpHost simulated({.ports = {0, 0}, .terminated = c.terminated});
        std::string error;
        ASSERT_TRUE(simulated.Start(error)) << error;
        SetPText(south->commSettings + 22, "127.0.0.1");
        SetPText(south->commSettings + 58, std::to_string(simulated.Port(0)));
        SetPText(south->commSettings + 94, "127.0.0.1");
        SetPText(south->commSettings + 130, std::to_string(simulated.Port(1)));
        StartAgencyConnections(south, loop);
        ASSERT_TRUE(loop.RunUntil([&] { return south->secondaryConnection != nullptr; }, 10000));
        got = RunUntilAnswered(loop, Ask(Sale(c.card)));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0].find("\tSTAT=1\tRSPT=APPROVED\tAUTH=654321\x1E"), std::string::npos)
            << got[0];
        EXPECT_EQ(simulated.Requests().size(), 1u);
        StopAgencyConnections(south);
    }
}

}  // namespace
}  // namespace orlen::testing
