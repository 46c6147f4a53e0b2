// A master's pass over its request directory ("M0"), with the host stood in.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "program/main_program.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

struct Sent {
    std::string account, expiry, amount, zip, street, clerk;
};
std::vector<Sent>* g_sent;

std::string FieldOf(std::int32_t index) {
    const auto& fields = G().FieldValueArray;
    return index >= 0 && static_cast<std::size_t>(index) < fields.size()
               ? fields[static_cast<std::size_t>(index)]
               : "(none)";
}

// The host session of a card record: it approves whatever it is sent, on the processor of the
// sample's card types.
void HostApproves() {
    auto& g = G();
    g.CurrentProcessorCode = 'V';
    g_sent->push_back({FieldOf(g.AccountFieldIndex), FieldOf(g.ExpiryFieldIndex),
                       FieldOf(g.AmountFieldIndex), FieldOf(CodeListIndex("ZIP")),
                       FieldOf(CodeListIndex("ADD")), FieldOf(CodeListIndex("CMx"))});
    g.ExtensionValue3 = "AUTHORIZATION 00123456";
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
}

struct RequestFilePassTest : SampleInstallationTest {
    std::filesystem::path requests;  // the request directory the pass is told to answer
    std::vector<Sent> sent;
    std::vector<std::pair<char, ChainProgram>> replaced;

    void SetUp() override {
        SampleInstallationTest::SetUp();
        Request("\"I1\",\"\"", 128).run();
        requests = dir / "req";
        std::filesystem::create_directory(requests);
        g_sent = &sent;
        replaced.emplace_back('A', SetChainProgram('A', &HostApproves));
        replaced.emplace_back('C', SetChainProgram('C', [] {}));
    }
    void TearDown() override {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            SetChainProgram(it->first, it->second);
        SampleInstallationTest::TearDown();
    }
    void Leave(const std::string& name, const std::string& bytes) const {
        std::ofstream(requests / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(requests / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(requests))
            names.push_back(entry.path().filename().string());
        return names;
    }
    void Pass() { Request("\"M0\",\"req\",\"\"", 128).run(); }
};

TEST_F(RequestFilePassTest, APaymentControlSaleGoesOutInTheLayoutsFieldsAndIsAnswered) {
    // The control's own order: merchant tag and clerk, comment, card, expiry year first, amount,
    // ZIP, street, and an empty last field without a line end.
    Leave("vandr001.req",
          "\"C1\",\"~M1~7\",\"gift\",\"4111111111111111\",\"2812\",\"12.50\",\"12345\","
          "\"1 Main St\",\"");
    Pass();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("4111111111111111", sent[0].account);
    EXPECT_EQ("2812", sent[0].expiry);
    EXPECT_EQ("12.50", sent[0].amount);
    EXPECT_EQ("7", sent[0].clerk);
    // The answer file is published under its answer name; the control reads its first line.
    EXPECT_EQ((std::vector<std::string>{"vandr001.ans"}), Left());
    EXPECT_EQ("\"Y123456\"", Read("vandr001.ans").substr(0, 9));
}

TEST_F(RequestFilePassTest, AStationsRequestKeepsItsLayoutAndItsAnswerForm) {
    Leave("vandr001.req", "\"C1\",\"4111111111111111\",\"2812\",\"3.00\",\"\",\"INV9\"\r\n");
    Pass();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("4111111111111111", sent[0].account);
    EXPECT_EQ("3.00", sent[0].amount);
    EXPECT_EQ((std::vector<std::string>{"vandr001.ans"}), Left());
    const std::string answer = Read("vandr001.ans");
    EXPECT_EQ(0u, answer.find("\"C1\",\"4111111111111111\",\"2812\"")) << "record, then answer";
    EXPECT_NE(std::string::npos, answer.find("AUTHORIZATION 00123456"));
}

TEST_F(RequestFilePassTest, AControlsRequestNumberIsNoStationNumber) {
    // The sample merchant has one station: a station file of number 9 is thrown away, the
    // control's ninth order of the moment is answered.
    ASSERT_EQ(1, G().StationCount);
    Leave("vandr009.req", "\"C1\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"5.00\",\"");
    Leave("vandr008.req", "\"C1\",\"4111111111111111\",\"2812\",\"5.00\"\r\n");
    Pass();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("5.00", sent[0].amount);
    EXPECT_EQ((std::vector<std::string>{"vandr009.ans"}), Left());
}

TEST_F(RequestFilePassTest, ARequestThePassCannotAnswerIsAnsweredNoAndTaken) {
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t message;  // the answer's reason
        bool answerLineOnly;   // else the station's form: the record, then its answer
    };
    for (const Case& c :
         {Case{"an unknown code", "\"Z9\",\"1\"\r\n", 166, false},
          Case{"no record at all", "\r\n\r\n\r\n", 166, true},
          Case{"an expiry that is no date",
               "\"C1\",\"~M1~\",\"\",\"4111111111111111\",\"2899\",\"1.00\",\"", 170, true}}) {
        std::filesystem::remove_all(requests);
        std::filesystem::create_directory(requests);
        Leave("vandr001.req", c.bytes);
        Pass();  // returns: a request that cannot be answered does not hold the pass
        EXPECT_TRUE(sent.empty()) << c.what;
        EXPECT_EQ((std::vector<std::string>{"vandr001.ans"}), Left()) << c.what;
        const std::string answer = Read("vandr001.ans");
        EXPECT_NE(std::string::npos, answer.find(MsgText(c.message))) << c.what << ": " << answer;
        if (c.answerLineOnly) {
            EXPECT_EQ(0u, answer.find("\"N" + MsgText(c.message))) << c.what;
        }
    }
}

}  // namespace
}  // namespace zov::testing
