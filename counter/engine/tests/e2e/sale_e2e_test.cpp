// A sale of the sample installation through the request entry, sent by the host message step
// over the modem line to the simulated processor host, answered, recorded and approved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hostsim/processor_host.h"
#include "sample_host_test.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

struct SaleEndToEnd : SampleHostTest {
    sim::ProcessorHostAnswers answers;

    void Start() { SampleHostTest::Start(sim::ProcessorHostScript(answers)); }
    // The request texts the host received (the blocks of every call).
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const auto& r : simulator.results())
            if (r.name == "expect_frame" && r.ok) out.push_back(r.data);
        return out;
    }
};

// The data file's lines after its day stamp.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

TEST_F(SaleEndToEnd, AKeyedSaleIsApprovedRecordedAndTraced) {
    // Processor V for the sale and its settlement alike, so that the message is V's own and the
    // sale is kept in V's batch file.
    {
        std::string text = Read("VANDRELL.SET");
        const std::string visa = "\"V\",\"0\",\"VISA\"";
        const auto at = text.find(visa);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, visa.size(), "\"V\",\"V\",\"VISA\"");
        std::ofstream(dir / "VANDRELL.SET", std::ios::binary | std::ios::trunc) << text;
    }
    Start();
    Answer("I1");
    G().TraceLevel = 2;
    G().TraceBaseName = (dir / "ZQCOM").string();
    EXPECT_EQ("Y123456", Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\""));
    const auto requests = Requests();
    ASSERT_EQ(1u, requests.size()) << simulator.failure();
    const std::string fs = "\x1c";
    // The header with the first part of processor V (the last four digits of the number the
    // record is stored with), then the account, the expiry and the amount field as the processor
    // message builder makes it.
    EXPECT_EQ("VI54Y0001@X4111111111111111" + fs + "1227" + fs + fs + fs + "100" + fs + "000" + fs +
                  fs + "VANDRELL DEMONSTRATION ST" + "SPRINGFIELD  IL" + fs + fs + fs,
              requests[0]);

    const auto lines = Lines(Read("VANDRELV.000"));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("\"" + G().TodayText + "\"", lines[0]);
    using std::filesystem::perms;
    EXPECT_EQ(perms::none, std::filesystem::status(dir / "VANDRELV.000").permissions() &
                               (perms::group_all | perms::others_all))
        << "a data file is the owner's alone";
    EXPECT_EQ(0u, lines[1].find("\"C1\",\"4111111111111111\",\"2712\",\"1.00\","));
    EXPECT_NE(std::string::npos,
              lines[2].find(",\"AUTHORIZATION 00123456\",\"A100\",\"\",\"000001\""))
        << lines[2];

    const std::string trace = Read("ZQCOMDBG");
    EXPECT_NE(std::string::npos, trace.find("SEND MESSAGE:"));
    EXPECT_EQ(std::string::npos, trace.find("4111111111111111"));
}

TEST_F(SaleEndToEnd, ASwipedSaleSendsTheSecondTrackInPlaceOfAccountAndExpiry) {
    Start();
    Answer("I1");
    EXPECT_EQ("Y123456", Answer("\"C1\",\"4111111111111111\",\"1227;4111111111111111="
                                "27121011234567890?\",\"1.00\""));
    const auto requests = Requests();
    ASSERT_EQ(1u, requests.size()) << simulator.failure();
    EXPECT_NE(std::string::npos, requests[0].find("4111111111111111=2712")) << requests[0];
    EXPECT_EQ(std::string::npos, requests[0].find("1227")) << requests[0];
}

TEST_F(SaleEndToEnd, AProcessorCSaleReachesTheHostInItsFixedWidths) {
    // The sample's "VI" line names processor "C" (its 16th item).
    {
        const auto set = dir / "VANDRELL.SET";
        std::string text = Read("VANDRELL.SET");
        const std::string visa = "\"V\",\"0\",\"VISA\"";
        const auto at = text.find(visa);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, visa.size(), "\"C\",\"0\",\"VISA\"");
        std::ofstream(set, std::ios::binary | std::ios::trunc) << text;
    }
    Start();
    Answer("I1");
    Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\"");
    const auto requests = Requests();
    ASSERT_EQ(1u, requests.size()) << simulator.failure();
    EXPECT_NE(std::string::npos,
              requests[0].find(" 4111111111111111" + std::string(14, ' ') + " 1227  "))
        << requests[0];
}

// A card line naming processor "D" or "d": the host step leaves that letter where the engine
// keeps its run's mode letter, whose "D" also marks a request still to be taken in.
struct ProcessorDSale : SaleEndToEnd, ::testing::WithParamInterface<const char*> {};

TEST_P(ProcessorDSale, EachSaleIsStoredOnceAfterAtMostOneCall) {
    Edit("VANDRELL.SET", "\"V\",\"0\",\"VISA\"",
         "\"" + std::string(GetParam()) + "\",\"0\",\"VISA\"");
    Start();
    Answer("I1");
    const std::string sale = Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\"");
    EXPECT_NE(std::string::npos, sale.find("AUTHORIZATION 00123456")) << sale;
    EXPECT_EQ(1u, Requests().size()) << simulator.failure();
    auto lines = Lines(Read("VANDRELC.000"));
    ASSERT_EQ(3u, lines.size()) << "the sale and its second line, once";
    EXPECT_EQ(0u, lines[1].find("\"C1\",\"4111111111111111\",")) << lines[1];

    // A forced sale asks no host and is stored at once.
    EXPECT_EQ("Y654321", Answer("\"CF\",\"4111111111111111\",\"1227\",\"2.00\",\"654321\""));
    EXPECT_EQ(1u, Requests().size());
    lines = Lines(Read("VANDRELC.000"));
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(0u, lines[3].find("\"CF\",\"4111111111111111\",\"2712\",\"2.00\",\"654321\""))
        << lines[3];
}

INSTANTIATE_TEST_SUITE_P(Letters, ProcessorDSale, ::testing::Values("D", "d"));

TEST_F(SaleEndToEnd, ADeclineIsAnsweredAndRecordedAsNotApproved) {
    answers.declined_accounts = {"4111111111111111"};
    Start();
    Answer("I1");
    EXPECT_EQ("NCARD DECLINED 05", Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\""));
    const auto lines = Lines(Read("VANDRELC.000"));
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[2].find(",\"CARD DECLINED 05\",\"N\",")) << lines[2];
}

TEST_F(SaleEndToEnd, AnApprovedVoidMarksTheSaleAndIsRecorded) {
    Start();
    Answer("I1");
    ASSERT_EQ("Y123456", Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\""));
    const std::string voided = Answer("\"CX\",\"4111111111111111\",\"1227\",\"1.00\"");
    const auto lines = Lines(Read("VANDRELC.000"));
    EXPECT_EQ("Y", voided.substr(0, 1)) << voided;
    ASSERT_EQ(5u, lines.size());
    EXPECT_NE(std::string::npos, lines[2].find(",\"V100\",")) << lines[2];
    EXPECT_EQ(0u, lines[3].find("\"CX\",\"4111111111111111\"")) << lines[3];
}

TEST_F(SaleEndToEnd, AVoidThatFindsNoSaleLeavesItApproved) {
    Start();
    Answer("I1");
    ASSERT_EQ("Y123456", Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\""));
    const std::string voided = Answer("\"CX\",\"4111111111111111\",\"1227\",\"2.00\"");
    const auto lines = Lines(Read("VANDRELC.000"));
    EXPECT_NE(std::string::npos, voided.find("NOT FOUND")) << voided;
    ASSERT_EQ(3u, lines.size()) << "no void is recorded";
    EXPECT_NE(std::string::npos, lines[2].find(",\"A100\",")) << lines[2];
}

}  // namespace
}  // namespace zov::testing
