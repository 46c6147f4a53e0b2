// Program "L" through the real host-message step and host session to the simulated host on a
// pseudo-terminal: a batch sent line by line, and a report fetched line by line.
#include <gtest/gtest.h>

#include <algorithm>

#include "../host_test_support.h"
#include "hostmsg/compose.h"
#include "hostsim/hostsim.h"
#include "program/batch_transfer.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"
#include "sample_host_test.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

const std::string kEotRecord = "\x04" + std::string(79, ' ') + "\r";

struct BatchTransferEndToEnd : HostTest {
    sim::Simulator simulator;

    void SetUp() override {
        HostTest::SetUp();
        auto& g = G();
        SetMessage(5, "ERROR");
        SetMessage(104, "NO ANSWER");
        SetMessage(106, "CANCELLED");
        g.OptionsField5Mode = 0;
        g.LogFilePrefix = root;  // the message log stays in the test's folder
        g.HostPortSlot = 1;
        auto& b = g.HostSessionBlock;
        b.AnswerWait = 270;
        b.LineBaudRates = {2400, 2400};
        b.ModemCommand = "ATZ~ATDT";
        b.RedialLimit = 1;
        SetLineRows(0, "5551234", "", 2400);
        g.TodayText = "12-26-2026";
        g.DataFileBase = root + "data/VAN";
        g.DataFileLetters = "VMDAXEGHIJKL";
        g.CurrentProcessorCode = 'd';
        g.ProcessorLetter = "d";
        g.WorkString = "MERCH123SLOT45";
        StrStore5x12(-4, 4);
    }
    void Start(sim::HostScript host) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        sim::ModemScript modem;
        modem.OnDial("5551234", sim::DialOutcome::Connect("2400"), host);
        ASSERT_TRUE(simulator.StartModem(std::move(modem)));
    }
    // Runs the chain's "L" and "C" steps; the first other step stops the run.
    static void Run(const std::string& chain) {
        auto& g = G();
        g.ProgramChain = chain;
        for (int guard = 0; guard < 200 && g.ProgramChain.size() >= 2; ++guard) {
            const char letter = g.ProgramChain[0];
            if (letter != 'L' && letter != 'C') return;
            g.ChainSubCode = static_cast<unsigned char>(g.ProgramChain[1]);
            g.ProgramChain.erase(0, 2);
            if (letter == 'L')
                BatchFileTransfer();
            else
                ComposeHostMessage();
        }
    }
    static std::string Status() { return StrLeft(G().ExtensionValue3, G().ExtensionValue3Length); }
};

TEST_F(BatchTransferEndToEnd, BatchGoesAsEightyCharacterLinesToASilentHost) {
    // The first line goes as the call connects; the host asks for each further one with ENQ.
    sim::HostScript host;
    host.ExpectText("\r");
    for (int i = 0; i < 6; ++i) host.SendWhenWaited(std::string(1, sim::kEnq)).ExpectText("\r");
    host.ExpectHangUp();
    Start(host);

    auto& g = G();
    g.FieldCodeList = "INV,AMT,ACT,EXP,APV,";
    g.FormFieldTotal = 5;
    g.AmountFieldIndex = 1;
    g.AccountFieldIndex = 2;
    g.ExpiryFieldIndex = 3;
    g.ResponseFieldIndex = 4;
    g.RoleFieldIndexA = g.RoleFieldIndexB = g.SecondAmountFieldIndex = -1;
    Run("L0TL");
    const struct {
        const char* cents;
        std::int32_t cls;
    } txns[] = {{"1000", 1}, {"1000", 1}, {"500", 4}};
    int n = 0;
    for (const auto& t : txns) {
        g.WorkString = "C1";
        g.FormKind = t.cls;
        g.FieldValueArray[0] = "INV" + std::to_string(++n);
        g.FieldValueArray[1] = t.cents;
        g.FieldValueArray[2] = "4111111111111111";
        g.FieldValueArray[3] = "1229";
        g.FieldValueArray[4] = "AP0001";
        Run("L1TN");
    }
    Run("L2TY");
    EXPECT_EQ("OK", Status());
    EXPECT_EQ(-1, g.ExchangeFlag);
    Run("CE");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "");

    // Every line of the file, byte for byte, each ended by CR alone, then the EOT record.
    std::string expected = Read("VANDRELL.LIT");
    ASSERT_EQ(6u * 82u, expected.size());
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.replace(at, 2, "\r");
    std::string received;
    for (const auto& r : simulator.results(0))
        if (r.name == "expect_text") received += r.data;
    EXPECT_EQ(expected + kEotRecord, received);
    EXPECT_EQ(Str::npos, TraceText().find("4111111111111111"));
}

TEST_F(BatchTransferEndToEnd, ReportLinesAreFetchedIntoTheReportFile) {
    sim::HostScript host;
    host.ExpectText("\r")
        .SendWhenWaited(std::string(1, sim::kEnq))
        .ExpectText("\r")
        .SendWhenWaited(std::string(1, sim::kEnq) + "REPORT LINE 1\r")
        .SendWhenWaited(std::string(1, sim::kEnq) + "REPORT LINE 2\r")
        .SendWhenWaited(std::string(1, sim::kEnq) + "NO DATA\r")
        .ExpectHangUp();
    Start(host);

    Run("LR");
    EXPECT_EQ("NO DATA", Status());
    EXPECT_EQ(0, G().HostLinkUp);
    Run("CE");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "");
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 3u);
    EXPECT_EQ("HRP", results[0].data.substr(41, 3));
    EXPECT_EQ(kEotRecord, results[2].data);
    EXPECT_EQ("REPORT LINE 1\r\nREPORT LINE 2\r\n", Read("data/VANDRELL.RPT"));
}

// The sample installation made a processor "d" merchant, with a host report item in its batch
// menu.
struct SampleBatchTransfer : SampleHostTest {
    void SetUp() override {
        SampleHostTest::SetUp();
        Edit("VANDRELL.SET", "\"1\",\"V\",\"-\"", "\"1\",\"d\",\"-\"");
        Edit("VANDRELL.MNU", "\"CREDIT CARD\",\"CV\"", "\"CREDIT CARD\",\"Cd\"");
        Edit("VANDRELL.MNU", "\"DETAIL REPORT\",",
             "\"HOST REPORT\",\"aSRR HOST REPORT,'FETCH THE HOST REPORT' \"\r\n"
             "\"DETAIL REPORT\",");
    }
};

TEST_F(SampleBatchTransfer, RrOfAProcessorDMerchantFetchesTheHostReport) {
    sim::HostScript host;
    host.ExpectText("\r")
        .SendWhenWaited(std::string(1, sim::kEnq))
        .ExpectText("\r")
        .SendWhenWaited(std::string(1, sim::kEnq) + "REPORT LINE 1\r")
        .SendWhenWaited(std::string(1, sim::kEnq) + "REPORT LINE 2\r")
        .SendWhenWaited(std::string(1, sim::kEnq) + "NO DATA\r")
        .ExpectHangUp();
    Start(std::move(host));
    std::ofstream(dir / "VANDRELL.RPT", std::ios::binary) << "EARLIER REPORT\r\n";
    Answer("I1");
    const std::string answer = Answer("\"RR\"");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "") << answer;
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 3u);
    EXPECT_EQ("XXXXX", results[0].data.substr(0, 5));
    EXPECT_EQ("HRP", results[0].data.substr(41, 3));
    EXPECT_EQ(kEotRecord, results[2].data);
    EXPECT_EQ("REPORT LINE 1\r\nREPORT LINE 2\r\n", Read("VANDRELL.RPT"));
    EXPECT_EQ("EARLIER REPORT\r\n", Read("VANDRELL.RPO"));
}

TEST_F(SampleBatchTransfer, ABatchFileRunSendsTheBatchAsLinesToASilentHost) {
    // Every card type of the copy is served by processor "d"; the batch menu gets a batch-file
    // item whose field names the file of records.
    std::string set = Read("VANDRELL.SET");
    for (std::size_t at; (at = set.find("\"V\",\"0\",")) != std::string::npos;)
        set.replace(at, 8, "\"d\",\"d\",");
    std::ofstream(dir / "VANDRELL.SET", std::ios::binary | std::ios::trunc) << set;
    std::ofstream(dir / "VANDRELL.FRM", std::ios::binary | std::ios::app)
        << "\"FIL\",\"FILE NAME\",\"0\",\"-1\",\"60\",\"\"\r\n";
    Edit("VANDRELL.MNU", "\"DETAIL REPORT\",",
         "\"BATCH FILE\",\"aSB? BATCH FILE,FIL \"\r\n\"DETAIL REPORT\",");
    std::ofstream(dir / "BATCH.TXT", std::ios::binary)
        << "\"C1\",\"4111111111111111\",\"1229\",\"10.00\"\r\n"
        << "\"C1\",\"4111111111111111\",\"1229\",\"10.00\"\r\n"
        << "\"C2\",\"4111111111111111\",\"1229\",\"5.00\"\r\n";

    sim::HostScript host;
    host.ExpectText("\r");
    for (int i = 0; i < 6; ++i) host.SendWhenWaited(std::string(1, sim::kEnq)).ExpectText("\r");
    host.ExpectHangUp();
    Start(std::move(host));
    Answer("I1");
    const std::string answer = Answer("\"B?\",\"" + (dir / "BATCH.TXT").string() + "\"");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ(simulator.failure(), "") << answer;

    std::string expected = Read("VANDRELL.LIT");
    ASSERT_EQ(6u * 82u, expected.size()) << expected;
    EXPECT_EQ("000003", expected.substr(4 * 82 + 7, 6));
    EXPECT_EQ("000001500", expected.substr(4 * 82 + 37, 9));
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.replace(at, 2, "\r");
    std::string received;
    for (const auto& r : simulator.results(0))
        if (r.name == "expect_text") received += r.data;
    EXPECT_EQ(expected + kEotRecord, received);
    EXPECT_EQ(-1, G().ExchangeFlag) << "the transfer ended OK";
    // The host took the batch: the run's log of the records is kept as the closed copy, beside
    // the engine's other files.
    const std::string closed = Read("VANDRELL.SCR");
    EXPECT_EQ(3, std::count(closed.begin(), closed.end(), '\n')) << closed;
}

}  // namespace
}  // namespace zov::testing
