// A sale's host message composed by the host exchange step, sent through the real host session
// to the simulated processor host, and its framed reply classified.
#include <gtest/gtest.h>

#include "../host_test_support.h"
#include "hostmsg/classify.h"
#include "hostmsg/compose.h"
#include "hostsim/hostsim.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

struct HostMessageEndToEnd : HostTest {
    sim::Simulator simulator;

    void Start(sim::ModemScript modem) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        ASSERT_TRUE(simulator.StartModem(std::move(modem)));
    }
};

TEST_F(HostMessageEndToEnd, SaleIsSentFramedAndItsReplyApproved) {
    sim::HostScript host;
    host.Send(sim::kEnq)
        .ExpectFrame()
        .Answer("0APPROV")
        .Send(sim::kEot)
        .ExpectControl(sim::kEot)
        .ExpectHangUp();
    sim::ModemScript modem;
    modem.OnDial("5551234", sim::DialOutcome::Connect("2400"), host);
    Start(modem);

    auto& g = G();
    g.CurrentProcessorCode = 'A';
    g.OptionsField5Mode = 0;
    g.WorkString = "C1";
    g.RoleFieldIndexA = g.RoleFieldIndexB = g.SecondAmountFieldIndex = -1;
    g.SettlementHeaderText = "MID42";
    g.HostPortSlot = 1;
    auto& b = g.HostSessionBlock;
    b.AnswerWait = 270;
    b.LineBaudRates = {2400, 2400};
    b.ModemCommand = "ATZ~ATDT";
    b.RedialLimit = 1;
    SetLineRows(0, "5551234", "", 2400);
    g.SendText = "?4111111111111111 1225 100";
    g.ChainSubCode = ' ';
    ComposeHostMessage();
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "");

    // The host got the header, the code byte ("@", keyed) and the body inside STX ... ETX.
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[1].data, "MID42@4111111111111111 1225 100");

    EXPECT_EQ(g.ExtensionValue3, "0APPROV");
    EXPECT_EQ(g.ExtensionValue3Length, 7);
    std::int32_t result = -2;
    ClassifyHostResponse(result);
    EXPECT_EQ(result, -1);

    const Str trace = TraceText();
    EXPECT_EQ(trace.find("4111111111111111"), Str::npos);
    EXPECT_NE(trace.find("SEND MESSAGE:"), Str::npos);
}

}  // namespace
}  // namespace zov::testing
