// A debit sale from request to the completion step on a copy of the sample installation with a
// PIN pad of kind "x" on COM2: the pad is armed, reads the card, takes the PIN with the working
// key and has the amount confirmed.
#include <fstream>
#include <sstream>

#include "devicesim.h"
#include "interface/serial_port.h"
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

struct DebitEndToEnd : SampleInstallationTest {
    ChainProgram saved = nullptr;
    Completed completed;

    void SetUp() override {
        SampleInstallationTest::SetUp();
        g_completed = &completed;
        saved = SetChainProgram('2', &RecordCompletion);
        // The PIN pad: port "2" (COM2) and device letter "x" on the communication line.
        std::string set = ReadFile(dir / "VANDRELL.SET");
        const std::string plain = "\"0\",\"0\",\"N\",\"\",\"\",\"N\"";
        ASSERT_NE(std::string::npos, set.find(plain));
        set.replace(set.find(plain), plain.size(), "\"0\",\"0\",\"N\",\"2\",\"x\",\"N\"");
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

TEST_F(DebitEndToEnd, DebitSaleReachesTheCompletionStepWithItsPinBlock) {
    const std::string account = "4111111111111111", key = "0123456789ABCDEF",
                      block = "FEDCBA9876543210";
    devicesim::PadPeer pad(2);
    // The library's request carries the amount, so no entry screen opens the pad before the
    // dialogue: it opens the port itself and the pad sends the card it read.
    pad.OnOpen("71.;" + account + "=2512101000000?")
        .After("70.", "71.00000" + block)
        .After("Z42255", "Z43#");

    Request init("I1");
    ASSERT_EQ(0, init.run()) << init.answer();
    ASSERT_NE(0, G().AuxPortSlot);
    ASSERT_EQ(0, G().AuxDeviceMode);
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
    EXPECT_EQ(block, completed.pinBlock);

    const std::vector<std::string> expected = {"Q41",
                                               "70." + account + "\x1c" + key + "DEBIT PURCHASE",
                                               "72",
                                               "Z2\x1a"
                                               "AMOUNT" +
                                                   g.AmountPrefixText + "DEBIT PURCHASE",
                                               "Z42255",
                                               "Q2",
                                               "72"};
    EXPECT_EQ(expected, pad.messages());
    EXPECT_EQ(std::string(3, devicesim::kAck), pad.controls());  // card, PIN block, confirmation

    const std::string trace = ReadFile(dir / "TDBG");
    EXPECT_NE(std::string::npos, trace.find("411111******1111")) << trace;
    for (const std::string& secret : {account, key, block})
        EXPECT_EQ(std::string::npos, trace.find(secret)) << secret;
}

}  // namespace
}  // namespace zov::testing
