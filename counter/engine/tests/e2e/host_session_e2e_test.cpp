// A whole host session against the simulated modem and processor host on a pseudo-terminal.
#include <gtest/gtest.h>

#include "../host_test_support.h"
#include "host/block_exchange.h"
#include "hostsim/hostsim.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

Str Framed(const Str& text) {
    std::int32_t count = static_cast<std::int32_t>(text.size()) + 1, lrc = 0;
    StrXorLrc(text + "\x03", count, lrc);
    return "\x02" + text + "\x03" + Str(1, static_cast<char>(lrc));
}

struct HostSessionEndToEnd : HostTest {
    sim::Simulator simulator;

    void Start(sim::ModemScript modem) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        ASSERT_TRUE(simulator.StartModem(std::move(modem)));
    }
    void Configure(const Str& request) {
        auto& g = G();
        auto& b = g.HostSessionBlock;
        b.PortNumber = 1;
        b.Kind = 0;
        b.RequestText = request;
        b.RequestLength = static_cast<std::int32_t>(request.size());
        b.AnswerWait = 270;
        b.HostCode = "A";
        b.ParityText = "N";
        b.LineBaudRates = {2400, 2400};
        b.ModemCommand = "ATZ~ATDT";
        b.RedialLimit = 1;
        g.LineNumberTexts[0] = "5551234";
        g.LineConnectTexts[0] = "";
    }
    void Run() {
        std::int32_t pause = 0, resume = 0;
        HostSessionRun(pause, resume);
    }
};

TEST_F(HostSessionEndToEnd, DialExchangeAndHangUp) {
    sim::HostScript host;
    host.Send(sim::kEnq)
        .ExpectFrame()
        .Answer("APPROVED 123456")
        .Send(sim::kEot)
        .ExpectControl(sim::kEot)
        .ExpectHangUp();
    sim::ModemScript modem;
    modem.OnDial("5551234", sim::DialOutcome::Connect("2400"), host);
    Start(modem);
    Configure(Framed("SALE 4111111111111111 100"));
    Run();
    ASSERT_TRUE(simulator.WaitHostsEnded(1));

    auto& b = G().HostSessionBlock;
    EXPECT_EQ(simulator.failure(), "");
    EXPECT_EQ(b.RequestText, "APPROVED 123456");
    EXPECT_EQ(b.RequestLength, 15);
    EXPECT_EQ(b.Kind, 3);
    EXPECT_EQ(b.ResultCode, -1);
    EXPECT_EQ(b.LineUp, 0);  // hung up
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[1].data, "SALE 4111111111111111 100");

    const Str trace = TraceText();
    for (const char* step :
         {"ATZ", "ATDT5551234", "CONNECT 2400", "{ENQ}", "ENQed", "{STX}APPROVED 123456{ETX}",
          "{ACK}", "{EOT}", "ComEndFlag", "ZqEndCom", "Port CLOSE"}) {
        EXPECT_NE(trace.find(step), Str::npos) << step << "\n" << trace;
    }
    // The account number of the request is not in the trace in the clear.
    EXPECT_EQ(trace.find("4111111111111111"), Str::npos);
    EXPECT_NE(trace.find("411111******1111"), Str::npos);
}

TEST_F(HostSessionEndToEnd, BusyLineIsReportedWithItsLabel) {
    sim::ModemScript modem;
    modem.Verbose(false).OnDial("5551234", sim::DialOutcome::Busy());
    Start(modem);
    Configure(Framed("SALE 100"));
    G().HostSessionBlock.RedialLimit = 0;
    Run();
    EXPECT_EQ(G().HostSessionBlock.ResultCode, 17);
    EXPECT_EQ(G().HostSessionBlock.RequestText, "");
    EXPECT_NE(TraceText().find("LABEL17"), Str::npos);
}

}  // namespace
}  // namespace zov::testing
