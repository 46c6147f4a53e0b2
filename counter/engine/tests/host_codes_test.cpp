#include "hostmsg/host_codes.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file.h"

namespace zov {
namespace {

struct HostCodes : testing::EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        g.OptionsField5Mode = 0;
        g.WorkString = "C1";
        g.RoleFieldIndexA = g.RoleFieldIndexB = -1;
        g.SecondAmountFieldIndex = -1;
    }
};

struct CodeCase {
    const char* processor;
    const char* record;
    bool swiped, check, dual;
    std::int32_t code;
};

TEST_F(HostCodes, CodeByProcessorLetter) {
    const CodeCase cases[] = {
        {"4", "C1", false, false, false, 108},
        {"4", "C1", true, false, false, 112},
        {"7", "C6", true, false, true, 15},  // 12 + 1 swiped + 2 dual
        {"7", "C1", false, false, false, 8},
        {"7", "CX", false, false, false, 29},
        {"7", "C1", false, true, true, 70},
        {"Q", "C1", true, false, false, -1},
        {"q", "C1", true, false, false, -1},
        {"3", "C1", false, true, false, 100},
        {"3", "C1", false, true, true, 102},
        {"c", "C1", false, true, false, 64},
        {"k", "C1", false, true, false, 48},
        {"Z", "C1", false, true, false, 58},
        {"0", "C1", true, false, false, 65},
        {"A", "C1", true, false, true, 67},
        {"R", "C1", false, false, false, -1},
        {"F", "C1", true, false, true, 67},
        {"p", "C1", false, true, false, -1},
        {"N", "C1", false, false, true, 64},  // rule G: dual keyed stays 64 for N
        {"B", "C1", false, false, true, 66},  // rule G: dual keyed
        {"B", "C1", true, false, false, 65},
        {"K", "C1", true, false, false, 84},
        {"K", "C1", true, false, true, 67},
    };
    for (const CodeCase& c : cases) {
        auto& g = G();
        g.CurrentProcessorCode = static_cast<unsigned char>(c.processor[0]);
        g.WorkString = c.record;
        g.CardSwiped = c.swiped ? -1 : 0;
        g.FormKindG = c.check ? -1 : 0;
        g.StepChainFlag = c.dual ? -1 : 0;
        EXPECT_EQ(HostTransactionCode("X"), c.code)
            << c.processor << " " << c.record << " swiped " << c.swiped << " check " << c.check
            << " dual " << c.dual;
    }
}

// Field 5 of the options line decides whether a chained step takes the dual codes: "L" never.
TEST_F(HostCodes, TheOptionsLineLetterBLXDecidesTheDualCodes) {
    for (const auto& [letter, code] : {std::pair{"L", 100}, std::pair{"B", 102}}) {
        auto& g = G();
        g.WorkString = "N";
        for (auto& f : g.FieldValueArray) f.clear();
        g.FieldValueArray[5] = letter;
        TakeOptionsLine(1);
        g.CurrentProcessorCode = '3';
        g.WorkString = "C1";
        g.FormKindG = -1;
        g.StepChainFlag = -1;
        EXPECT_EQ(HostTransactionCode("X"), code) << letter;
    }
}

TEST_F(HostCodes, BatchBeingSettledUsesTheBatchLetter) {
    auto& g = G();
    g.CurrentProcessorCode = '4';
    g.SettlementPhase = 2;
    const std::pair<char, std::int32_t> cases[] = {
        {'B', 112}, {'G', 64}, {'M', 48}, {'b', 108}, {'Z', -1}};
    for (auto [letter, code] : cases) {
        g.BatchProcessorCode = letter;
        EXPECT_EQ(HostTransactionCode("X"), code) << letter;
    }
    g.BatchProcessorCode = 'S';
    g.HostTxnCode = "20";
    EXPECT_EQ(HostTransactionCode("X"), 20);
    g.BatchProcessorCode = '7';
    g.CardSwiped = -1;
    EXPECT_EQ(HostTransactionCode("X"), 30);
}

TEST_F(HostCodes, ProcessorEChecksLookAtTheMessage) {
    auto& g = G();
    g.CurrentProcessorCode = 'E';
    EXPECT_EQ(HostTransactionCode("FM"), -1);  // not a check
    g.FormKindG = -1;
    EXPECT_EQ(HostTransactionCode("xxFMxx"), 68);
    EXPECT_EQ(HostTransactionCode("xx"), 64);
    g.HostTxnCode = "16";
    EXPECT_EQ(HostTransactionCode("xx"), 83);
}

TEST_F(HostCodes, DebitEntryRecomputesSwiped) {
    auto& g = G();
    g.CurrentProcessorCode = '4';
    g.FormKindD = -1;
    g.WorkString = "DA";  // "A" is below code 66: swiped
    EXPECT_EQ(HostTransactionCode("X"), 112);
    g.WorkString = "Dt";
    g.CardSwiped = -1;
    EXPECT_EQ(HostTransactionCode("X"), 108);
}

HostMessageParts Parts(const Str& message) {
    HostMessageParts p;
    p.message = message;
    p.length = static_cast<std::int32_t>(message.size());
    p.slotText4 = "MERCH01";
    p.slotText2 = "N123";
    return p;
}

TEST_F(HostCodes, StandardHeaderCarriesTheCodeByte) {
    auto& g = G();
    g.CurrentProcessorCode = '4';
    g.SettlementHeaderText = "HDR";
    HostMessageParts p = Parts("?BODY");
    ASSERT_EQ(ComposeCodeAndHeader(p), 0);
    EXPECT_EQ(p.header, "HDRl");
    AssembleHostMessage(p);
    EXPECT_EQ(p.message, "\x02HDRlBODY\x03" + Str(1, [] {
                             unsigned char x = 0;
                             for (unsigned char c : Str("HDRlBODY\x03")) x ^= c;
                             return static_cast<char>(x);
                         }()));
    EXPECT_EQ(g.CardSwiped, 0);  // cleared by the assembly
}

TEST_F(HostCodes, ProcessorQGetsNoCodeByte) {
    auto& g = G();
    g.CurrentProcessorCode = 'Q';
    g.SettlementHeaderText = "0HDR";
    g.CardSwiped = -1;
    HostMessageParts p = Parts("?BODY");
    ASSERT_EQ(ComposeCodeAndHeader(p), 0);
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.header, "0HDR");
    g.StepChainFlag = -1;  // a chained step marks the header's first character
    p = Parts("?BODY");
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header, "1HDR");
}

TEST_F(HostCodes, ProcessorGHeaderHasItsModeLetterAtPosition35) {
    auto& g = G();
    g.CurrentProcessorCode = 'G';
    g.HostTxnCode = "01";
    g.FormKind = 5;
    HostMessageParts p = Parts("?BODY");
    p.slotText4 = "MERCHANT-IDENT";
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header, "V4MERCHANT-IDENT000000000000010000R0\x1c");
    g.MessageKind = 6;
    p = Parts("?BODY");
    p.slotText4 = "MERCHANT-IDENT";
    ComposeCodeAndHeader(p);
    EXPECT_EQ(StrMid(p.header, 35, 1), "Z");
}

TEST_F(HostCodes, CodeTextAdditions) {
    auto& g = G();
    g.SettlementHeaderText = "H";
    g.CurrentProcessorCode = 't';
    HostMessageParts p = Parts("?B");
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header,
              "H\x1b"
              "A@");
    g.CurrentProcessorCode = 'U';
    g.HostTxnCode = "05";
    g.FormKindC = -1;
    g.CardSwiped = 0;
    p = Parts("?B");
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header, Str("H05\x1c\x00", 5));
    g.CurrentProcessorCode = 'I';
    g.FormKindC = 0;
    g.WorkString = "Ct";
    p = Parts("?B");
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header, "H");
}

TEST_F(HostCodes, StarHeaderWithEntryKindC) {
    auto& g = G();
    g.CurrentProcessorCode = '*';
    g.FormKindC = -1;
    g.HostTxnCode = "01";
    HostMessageParts p = Parts("?BODY");
    p.slotText4 = "MERCH";
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.header, "MERCH" + Str(21, ' ') + "000000000000FO01000000");
    g.WorkString = "Cx";  // a lower-case second letter: "A" at position 39
    p = Parts("?BODY");
    p.slotText4 = "MERCH";
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header, "MERCH" + Str(21, ' ') + "000000000000AO01000000");
    g.FormFieldTotal = 2;  // several request fields: FS after the header
    p = Parts("?BODY");
    p.slotText4 = "MERCH";
    ComposeCodeAndHeader(p);
    EXPECT_EQ(p.header, "MERCH" + Str(21, ' ') + "000000000000AO01000000\x1c");
}

TEST_F(HostCodes, PreparedKindsAreSentAsTheyStand) {
    auto& g = G();
    g.CurrentProcessorCode = '4';
    for (std::int32_t kind : {7, 8, 17, 12}) {
        g.MessageKind = kind;
        HostMessageParts p = Parts("RAW TEXT");
        AssembleHostMessage(p);
        EXPECT_EQ(p.message, "RAW TEXT") << kind;
    }
}

}  // namespace
}  // namespace zov
