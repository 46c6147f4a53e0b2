#include "hub_line_connection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../engine/tests/base_fixture.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "setup/workstation.h"
#include "shared/hub_socket.h"
#include "shared/socket_errors.h"
#include "win32/clock.h"

namespace orlen::testing {
namespace {

class Host : public HubSocketHost {
  public:
    std::uint16_t port = 0;
    std::vector<std::string> shown;
    std::string station = "WS7";
    std::uint16_t HubPort() override { return port; }
    std::string LineStationName() const override { return station; }
    void ReportSocketError(int error) override { shown.push_back(SocketErrorText(error)); }
};

// A hub on loopback that answers with whatever the test sends on its side.
class HubLineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        E().keepRunning = 1;  // a running engine: its calls are not stopped
        loop = std::make_unique<net::UiLoop>();
        listener = std::make_unique<net::TcpListener>(*loop);
        ASSERT_EQ(listener->Listen(0), 0);
        host.port = listener->LocalPort();
        listener->onAccept = [this] {
            peer = std::make_unique<net::TcpSocket>(*loop);
            if (listener->Accept(*peer) != 0) return;
            peer->onReceive = [this](int) {
                char bytes[512];
                const int n = peer->Receive(bytes, sizeof bytes);
                if (n > 0) received.append(bytes, std::size_t(n));
            };
        };
        ASSERT_TRUE(ParseDottedAddress("127.0.0.1", address.address));
        address.SetName("Server");
        // Time goes on while the line waits; the peer speaks when its moment comes.
        loop->SetPumpHook([this] {
            win32::clock::advance_ms(10);
            if (!later.empty() && win32::clock::elapsed_ms() >= laterAt && peer) {
                peer->Send(later.data(), int(later.size()));
                later.clear();
            }
        });
    }
    void TearDown() override {
        peer.reset();
        listener.reset();
        loop.reset();
        EngineTest::TearDown();
    }
    bool Connected() {
        return loop->RunUntil([this] { return peer != nullptr; }, 5000);
    }

    Host host;
    HubAddress address;
    std::unique_ptr<net::UiLoop> loop;
    std::unique_ptr<net::TcpListener> listener;
    std::unique_ptr<net::TcpSocket> peer;
    std::string received, later;
    std::int64_t laterAt = 0;
};

TEST_F(HubLineTest, AReplyInTwoSegmentsIsOnePacketAndTheNextWaits) {
    CHubLineConnection line(address, host, *loop);
    EXPECT_TRUE(line.IsOpen());
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(Connected());
    const std::string request = "KifaIT002011\tTYPE=NA\x1e";
    line.Write(reinterpret_cast<const std::uint8_t*>(request.data()), std::int32_t(request.size()), 0, false);
    ASSERT_TRUE(loop->RunUntil([&] { return received == request; }, 5000));

    const std::string first = "KifaRT002011\tREFN=000042";
    const std::string rest = "\tSTAT=1\tAUTH=123456\x1eKifaRT";
    peer->Send(first.data(), int(first.size()));
    later = rest;
    laterAt = win32::clock::elapsed_ms() + 200;
    line.SetDeadline(600);
    std::uint8_t buffer[256] = {};
    ASSERT_TRUE(line.ReceivePacket(buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), first + "\tSTAT=1\tAUTH=123456\x1e");
    EXPECT_EQ(line.Calls().receivedLength, std::int16_t(first.size() + 20));

    // What followed waits; with nothing more the deadline ends the wait.
    line.SetDeadline(120);
    EXPECT_FALSE(line.ReceivePacket(buffer, sizeof buffer));
    const std::string tail = "002011\tSTAT=2\x1e";
    peer->Send(tail.data(), int(tail.size()));
    line.SetDeadline(600);
    ASSERT_TRUE(line.ReceivePacket(buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "KifaRT002011\tSTAT=2\x1e");
}

TEST_F(HubLineTest, OpeningGivesTheBoundWorkstationTheStationsName) {
    CWorkStation station;
    std::memcpy(station.identity + 4, "an older and longer name", 24);
    CHubLineConnection line(address, host, *loop);
    line.Bind(&station, nullptr, nullptr, nullptr);
    ASSERT_TRUE(line.Open());
    EXPECT_STREQ(reinterpret_cast<const char*>(station.identity + 4), "WS7");
}

TEST_F(HubLineTest, AFullBufferEndsThePacketWithoutTheEndByte) {
    CHubLineConnection line(address, host, *loop);
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(Connected());
    const std::string stream = "0123456789ABC\x1e";
    peer->Send(stream.data(), int(stream.size()));
    line.SetDeadline(600);
    std::uint8_t buffer[9] = {};
    ASSERT_TRUE(line.ReceivePacket(buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "01234567");
    ASSERT_TRUE(line.ReceivePacket(buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "89ABC\x1e");
}

TEST_F(HubLineTest, NoHubListeningIsReportedAndTheLineStaysShut) {
    const std::uint16_t unused = host.port;
    listener.reset();
    host.port = unused;
    CHubLineConnection line(address, host, *loop);
    EXPECT_FALSE(line.Open());
    EXPECT_EQ(host.shown, std::vector<std::string>{"Network error 10061: Connection refused"});
    std::int32_t count = 10;
    std::uint8_t buffer[10];
    EXPECT_EQ(line.Read(buffer, count, 1, {}), 1);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace orlen::testing
