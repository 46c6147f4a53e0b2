// A TCP/IP agency's host links over loopback: what the hub log shows as they start, fail and
// stop, the retry the hub queue holds, and how host frames come out of the socket.
#include <gtest/gtest.h>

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
#include "tests/hub_fixture.h"

namespace orlen::testing {
namespace {

using Replies = std::vector<std::string>;

void SetPText(Byte* at, const std::string& text) {
    at[0] = Byte(text.size());
    std::memcpy(at + 1, text.data(), text.size());
}

class TcpHostLinkTest : public HubTest {
  protected:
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
    CTcpHostConnection* Primary() {
        return static_cast<CTcpHostConnection*>(agency->primaryConnection);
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
    const std::string line = "Unable to start connection - 127.0.0.1 : " + std::to_string(port);
    EXPECT_TRUE(host.Logged(line));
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
    StartAgencyConnections(agency, loop);
    ASSERT_NE(agency->primaryConnection, nullptr);
    ASSERT_NE(agency->secondaryConnection, nullptr);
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

}  // namespace
}  // namespace orlen::testing
