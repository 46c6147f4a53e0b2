// The transaction step of chain selection "A".
#include "program/chain_step_a.h"

#include "engine_fixture.h"
#include "record/field_values.h"

namespace zov {
namespace {

struct ChainStepATest : testing::EngineTest {
    int exchanges = 0, receipts = 0, devices = 0, setFileWrites = 0, held = 0;
    std::int32_t result = 0;

    void SetUp() override {
        EngineTest::SetUp();
        auto& s = ChainProgramAServicesInUse();
        s.hostTransaction = [this](std::int32_t& status, std::int32_t& r) {
            ++exchanges;
            status = 5;
            r = result;
        };
        s.stationRequestExchange = s.hostTransaction;
        s.buildReceipt = [this](Str&, Str&, Str&) { ++receipts; };
        s.deviceSession = [this](Str&, std::int32_t&, std::int32_t&) { ++devices; };
        s.setFileWrite = [this] { ++setFileWrites; };
        s.heldRecordKeep = [this](std::int32_t&, std::int32_t&, std::int32_t&) { ++held; };
        auto& g = G();
        g.ChainSubCode = ' ';
        g.CardTypeSlot = 2;
        g.ReplyStatusWord = 1;
        g.DeviceType = -1;
        g.YesLetter = "Y";
        g.WorkString = "0123456789" + std::string(16, '-') + "TAIL";
        StrStore5x12(-2, 2);
        g.WorkString = "C1";
    }
    void TearDown() override {
        ResetChainProgramAServices();
        EngineTest::TearDown();
    }
    void Reply(const Str& text) {
        G().ExtensionValue3 = text;
        G().ExtensionValue3Length = static_cast<std::int32_t>(text.size());
    }
};

TEST_F(ChainStepATest, ProcessorOKeepsValueAndRewritesSetFileOnce) {
    G().ProcessorLetter = "o";
    Reply("APPROVED\x1cM1234567890123456\x1c");
    ChainProgramA();
    EXPECT_EQ(StrStore5x12(2, 2), "01234567891234567890123456TAIL");
    EXPECT_EQ(setFileWrites, 1);
    EXPECT_EQ(G().WorkString, "C1");
    EXPECT_EQ(G().ReplyStatusWord, 5);
    ChainProgramA();
    EXPECT_EQ(setFileWrites, 1);  // same value: nothing rewritten
}

TEST_F(ChainStepATest, KeptValueByProcessor) {
    struct Case {
        Str letter;
        std::int32_t formD;
        Str reply, value;
    } cases[] = {
        {"o", 0, "X\x1cM12345", ""},  // too short
        {"o", 0,
         "X\x1cM123456789012\x1c"
         "456",
         ""},  // separator inside
        {"u", 0,
         "a\x1c"
         "b\x1c"
         "c\x1c"
         "1234567890123456\x1c"
         "e",
         "1234567890123456"},
        {"u", 0,
         "a\x1c"
         "b\x1c"
         "short\x1c"
         "e",
         "short"},  // fewer: the last before a separator
        {"u", 0, "no separator", ""},
        {"g", 0,
         "a\x1c"
         "b\x1c",
         ""},  // "g" only on a form of kind D
        {"z", 0,
         "a\x1c"
         "b\x1c",
         ""},
    };
    for (const auto& c : cases) {
        G().FormKindD = c.formD;
        EXPECT_EQ(ChainAReplyValue(c.letter, c.reply), c.value) << c.letter << " " << c.reply;
    }
    G().FormKindD = -1;
    Str eleven;
    for (int i = 1; i <= 11; ++i) eleven += (i == 11 ? "ABCDEFGHIJKLMNOP" : "p") + Str("\x1c");
    EXPECT_EQ(ChainAReplyValue("g", eleven), "ABCDEFGHIJKLMNOP");
}

TEST_F(ChainStepATest, ResultOneLeavesStatusWord) {
    result = 1;
    G().ProcessorLetter = "o";
    Reply("\x1cM1234567890123456");
    ChainProgramA();
    EXPECT_EQ(G().ReplyStatusWord, 1);
    EXPECT_EQ(setFileWrites, 0);
}

TEST_F(ChainStepATest, ResultMinusOneSkipsToTheEnd) {
    result = -1;
    G().FormKindC = -1;
    G().DeviceType = 0;
    G().ProcessorLetter = "o";
    Reply("\x1cM1234567890123456");
    ChainProgramA();
    EXPECT_EQ(receipts, 0);
    EXPECT_EQ(setFileWrites, 0);
    EXPECT_EQ(G().ReplyStatusWord, 5);
}

TEST_F(ChainStepATest, ReceiptAndDeviceSession) {
    auto& g = G();
    g.FormKindC = -1;
    g.DeviceType = 4;
    ChainProgramA();
    EXPECT_EQ(receipts, 1);
    EXPECT_EQ(devices, 1);
    EXPECT_EQ(g.ExtensionValue5, "Y");
    g.DeviceType = 1;
    ChainProgramA();
    EXPECT_EQ(receipts, 2);
    EXPECT_EQ(devices, 1);
    g.HostModeFlag = -1;  // no receipt: the device text is emptied
    g.ExtensionValue5 = "x";
    ChainProgramA();
    EXPECT_EQ(receipts, 2);
    EXPECT_TRUE(g.ExtensionValue5.empty());
}

TEST_F(ChainStepATest, StationModeUsesStationExchange) {
    int station = 0;
    ChainProgramAServicesInUse().stationRequestExchange = [&](std::int32_t&, std::int32_t& r) {
        ++station;
        r = 0;
    };
    G().StationMode = -1;
    ChainProgramA();
    EXPECT_EQ(station, 1);
    EXPECT_EQ(exchanges, 0);
}

TEST_F(ChainStepATest, SubCodeSSkipsExchangeReceiptAndDevice) {
    auto& g = G();
    g.ChainSubCode = 'S';
    g.FormKindC = -1;
    g.DeviceType = 4;
    g.MenuSettleFlag = -1;
    ChainProgramA();
    EXPECT_EQ(held, 1);
    EXPECT_EQ(exchanges, 0);
    EXPECT_EQ(receipts, 0);
    EXPECT_EQ(devices, 0);
    EXPECT_EQ(g.EntryScreenFlag, -1);
    EXPECT_EQ(g.MenuSettleFlag, 0);
    EXPECT_EQ(g.ReplyStatusWord, 1);
}

}  // namespace
}  // namespace zov
