// Program "B" through the real host-message step and host session to the simulated host on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "../host_test_support.h"
#include "hostmsg/compose.h"
#include "hostmsg/message_log.h"
#include "hostsim/hostsim.h"
#include "program/settings_download.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"
#include "sample_host_test.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

struct SettingsDownloadEndToEnd : HostTest {
    sim::Simulator simulator;

    void SetUp() override {
        HostTest::SetUp();
        auto& g = G();
        SetMessage(104, "NO ANSWER");
        SetMessage(106, "CANCELLED");
        SetMessage(508, "MRC");
        g.OptionsField5Mode = 0;
        g.LogFilePrefix = root;  // the message log stays in the test's folder
        g.HostPortSlot = 1;
        auto& b = g.HostSessionBlock;
        b.AnswerWait = 270;
        b.LineBaudRates = {2400, 2400};
        b.ModemCommand = "ATZ~ATDT";
        b.RedialLimit = 1;
        for (std::int32_t slot : {0, 4}) SetLineRows(slot, "5551234", "", 2400);
    }
    void Start(sim::HostScript host) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        sim::ModemScript modem;
        modem.OnDial("5551234", sim::DialOutcome::Connect("2400"), host);
        ASSERT_TRUE(simulator.StartModem(std::move(modem)));
    }
    // Runs the chain's "B" and "C" steps; the first other step stops the run.
    static void Run(const std::string& chain) {
        auto& g = G();
        g.ProgramChain = chain;
        for (int guard = 0; guard < 200 && g.ProgramChain.size() >= 2; ++guard) {
            const char letter = g.ProgramChain[0];
            if (letter != 'B' && letter != 'C') return;
            g.ChainSubCode = static_cast<unsigned char>(g.ProgramChain[1]);
            g.ProgramChain.erase(0, 2);
            if (letter == 'B')
                HostSettingsDownload();
            else
                ComposeHostMessage();
        }
    }
};

TEST_F(SettingsDownloadEndToEnd, SettingsDownloadRewritesTheSetFile) {
    sim::HostScript host;
    host.Send(sim::kEnq).ExpectFrame().Answer("0!1NEWKEYz~*").ExpectHangUp();
    Start(host);

    auto& g = G();
    g.CurrentProcessorCode = 'Q';
    for (std::size_t s = 0; s < 12; ++s)
        g.AuthProcessorLetters[s] = g.SettleProcessorLetters[s] = 'V';
    g.AuthProcessorLetters[4] = 'Q';
    g.CardTypeSlot = 4;
    g.WorkString = "M123456";
    StrStore5x12(-4, 4);
    g.WorkString = "SD";
    Run("B 2Q");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "");
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 2u);
    // The query's leading blank is the place of the host code, which processor "Q" goes without.
    EXPECT_EQ("?123456P", results[1].data);
    EXPECT_EQ("NEWKEY", StrStore3x2B(4, 0, 0));
    EXPECT_NE(std::string::npos, Read("data/MRC").find("NEWKEY"));
    EXPECT_EQ("2Q", g.ProgramChain);
}

// The sample installation made a processor "Q" merchant: its own processor letter "Q", the Visa
// slot served by "Q" with its merchant value in table 4, and the credit menu of processor "Q".
struct SampleSettingsDownload : SampleHostTest {
    void SetUp() override {
        SampleHostTest::SetUp();
        Edit("VANDRELL.SET", "\"1\",\"V\",\"-\"", "\"1\",\"Q\",\"-\"");
        Edit("VANDRELL.SET", "\"V\",\"0\",\"VISA\"", "\"Q\",\"Q\",\"VISA~M123456\"");
        Edit("VANDRELL.MNU", "\"CREDIT CARD\",\"CV\"", "\"CREDIT CARD\",\"CQ\"");
    }
};

TEST_F(SampleSettingsDownload, SdOfAProcessorQMerchantRewritesItsSettings) {
    sim::HostScript host;
    host.Send(sim::kEnq).ExpectFrame().Answer("0!1NEWKEYz~*").ExpectHangUp();
    Start(std::move(host));
    Answer("I1");
    const std::string installation = std::filesystem::canonical(dir).string() + "/";
    EXPECT_EQ(installation + "VANDRELL.", G().FileDirectory);
    EXPECT_EQ(installation + "VA", MessageLogFileName().substr(0, installation.size() + 2));
    // The caller's working directory may change once the engine is loaded; its files stay put.
    const auto elsewhere = dir / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::current_path(elsewhere);
    Answer("\"SD\"");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "");
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ("?123456P", results[1].data);
    // The settings file holds the new value first in the Visa slot's record.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    const std::string settings = Read("VANDRELL.MRC");
    const auto visa = settings.find("\"VI\",");
    ASSERT_NE(std::string::npos, visa) << settings;
    EXPECT_EQ(visa + 5, settings.find("\"NEWKEY\"", visa)) << settings;
}

}  // namespace
}  // namespace zov::testing
