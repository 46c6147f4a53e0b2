// A debit sale from request to the completion step on a copy of the sample installation with a
// PIN pad on COM2, of kind 0 (letter "x") and of kind 4 (letter "D"): the pad is put into
// card-read mode, reads the card, takes the PIN with the working key and has the amount
// confirmed.
#include <fstream>
#include <sstream>

#include "devicesim.h"
#include "port/serial_port.h"
#include "program/main_program.h"
#include "sample_installation.h"
#include "serial/port_names.h"

namespace zov::testing {
namespace {

struct Completed {
    int calls = 0;
    Str account, track, pinBlock;
};
Completed* g_completed;

void RecordCompletion() {
    EngineGlobals& g = G();
    ++g_completed->calls;
    const auto at = [&](std::int32_t k) {
        return g.FieldValueArray[static_cast<std::size_t>(g.FormFieldTotal + k)];
    };
    g_completed->account = at(1);
    g_completed->track = at(3);
    g_completed->pinBlock = at(4);
    g.AnswerText = "YAPPROVED";
    g.ExtensionValue3 = "APPROVED";
    g.ExtensionValue3Length = 8;
    g.ApprovedFlag = -1;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PadCase {
    const char* letter;
    std::int32_t kind;
    std::string prefix, keyPart, reply, block;  // the PIN command's parts; the pad's reply
};

const std::string kKey = "0123456789ABCDEF", kBlock26 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct DebitEndToEnd : SampleInstallationTest, ::testing::WithParamInterface<PadCase> {
    ChainProgram saved = nullptr;
    Completed completed;

    void SetUp() override {
        SampleInstallationTest::SetUp();
        g_completed = &completed;
        saved = SetChainProgram('2', &RecordCompletion);
        // The PIN pad: port "2" and the device letter on the communication line.
        const std::string letter = GetParam().letter;
        std::string set = ReadFile(dir / "VANDRELL.SET");
        const std::string plain = "\"0\",\"0\",\"N\",\"\",\"\",\"N\"";
        ASSERT_NE(std::string::npos, set.find(plain));
        set.replace(set.find(plain), plain.size(),
                    "\"0\",\"0\",\"N\",\"2\",\"" + letter + "\",\"N\"");
        std::ofstream(dir / "VANDRELL.SET", std::ios::binary) << set;
    }
    void TearDown() override {
        for (std::int32_t p = 0; p <= kMaxComPortIndex; ++p) {
            std::int32_t port = p;
            ComSelectPort(port);
            closecom();
        }
        serial::clear_port_paths();
        SetChainProgram('2', saved);
        g_completed = nullptr;
        SampleInstallationTest::TearDown();
    }
};

TEST_P(DebitEndToEnd, DebitSaleReachesTheCompletionStepWithItsPinBlock) {
    const PadCase& c = GetParam();
    const std::string account = "4111111111111111", key = kKey;
    // The pad sends the card only once it is asked for one, as a pad does.
    devicesim::PadPeer pad(2);
    pad.OnCardRead("71.;" + account + "=2512101000000?")
        .After("70", c.reply)
        .After("Z42255", "Z43#");

    Request init("I1");
    ASSERT_EQ(0, init.run()) << init.answer();
    ASSERT_NE(0, G().AuxPortSlot);
    ASSERT_EQ(c.kind, G().AuxDeviceMode);
    auto& g = G();
    g.TraceLevel = 2;
    g.TraceBaseName = (dir / "T").string();
    const Str kept = g.WorkString;
    g.WorkString = key;
    MsgText(-558);
    g.WorkString = kept;

    Request sale("\"D1\",\"12.50\"", 128);
    sale.run();
    EXPECT_EQ("YAPPROVED", sale.answer().substr(0, 9));
    ASSERT_EQ(1, completed.calls) << sale.answer();
    EXPECT_EQ(account, completed.account);
    EXPECT_EQ(c.block, completed.pinBlock);

    // The library's request carries the amount, so the dialogue opens the port itself: the
    // pad is brought to rest and put into card-read mode before it reads the card.
    const std::vector<std::string> expected = {
        "72",
        "Q40",
        "Q1",
        "Q41",
        "70" + c.prefix + account + "\x1c" + c.keyPart + "DEBIT PURCHASE",
        "72",
        "Z2\x1a"
        "AMOUNT" +
            g.AmountPrefixText + "DEBIT PURCHASE",
        "Z42255",
        "Q2",
        "72"};
    EXPECT_EQ(expected, pad.messages());
    EXPECT_EQ(std::string(3, devicesim::kAck), pad.controls());  // card, PIN block, amount

    const std::string trace = ReadFile(dir / "TDBG");
    EXPECT_NE(std::string::npos, trace.find("411111******1111")) << trace;
    for (const std::string& secret : {account, key, c.block})
        EXPECT_EQ(std::string::npos, trace.find(secret)) << secret;
}

INSTANTIATE_TEST_SUITE_P(PadKinds, DebitEndToEnd,
                         ::testing::Values(PadCase{"x", 0, ".", kKey, "71.00000FEDCBA9876543210",
                                                   "FEDCBA9876543210"},
                                           PadCase{"D", 4, "", "C", "71.00" + kBlock26, kBlock26}),
                         [](const ::testing::TestParamInfo<PadCase>& info) {
                             return std::string(info.param.kind == 0 ? "Kind0" : "Kind4");
                         });

}  // namespace
}  // namespace zov::testing
