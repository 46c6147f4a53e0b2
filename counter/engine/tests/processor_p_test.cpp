#include "hostmsg/processor_p.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "runtime/messages.h"

namespace zov {
namespace {

struct ProcessorPTest : testing::EngineTest {
    std::int32_t a2 = 0, a3 = 0, a4 = 0, a5 = 0;
    Str a6, a7, a8, a9;
    void Run(std::int32_t action) { ProcessorPMessages(action, a2, a3, a4, a5, a6, a7, a8, a9); }
    void SetUp() override {
        EngineTest::SetUp();
        G().SpaceText = " ";
        G().FieldSeparatorText = "\x1C";
    }
};

// A reply whose character 12 is the given letter and characters 2-3 the given code.
Str Reply(const Str& code, char c) { return "X" + code + "--------" + Str(1, c) + "123456789012"; }

TEST_F(ProcessorPTest, ApprovalDecision) {
    struct Case {
        char c;
        std::int32_t listed, ct, approved;
    } cases[] = {{'A', 0, 0, -1},  {'X', 0, 0, -1},  {'O', 0, 0, 5},
                 {'O', -1, 0, -1}, {'O', 0, -1, -1}, {'D', -1, -1, 5}};
    for (const Case& c : cases) {
        a2 = 5;
        a3 = c.listed;
        a4 = c.ct;
        a6 = Reply("00", c.c);
        a5 = static_cast<std::int32_t>(a6.size());
        Run(2);
        EXPECT_EQ(a2, c.approved) << c.c;
    }
    a2 = 5;
    a6 = "A";
    a5 = 1;  // a one-character reply is read at its first character
    Run(2);
    EXPECT_EQ(a2, -1);
}

TEST_F(ProcessorPTest, DeclineTexts) {
    a2 = 0;
    a3 = 9;
    a6 = Reply("77", 'Q');
    a8 = "something";
    Run(3);
    EXPECT_EQ(a7, "CODE Q 77");
    EXPECT_EQ(a8, "");
    EXPECT_EQ(a3, 0);

    a6 = Reply("04", '7');
    Run(3);
    EXPECT_EQ(a7, MsgText(185) + " 04");
    a5 = -1;  // a settle request
    Run(3);
    EXPECT_EQ(a7, MsgText(610) + " 04");
    a5 = 0;
    a6 = Reply("A0", 'B');
    Run(3);
    EXPECT_EQ(a7, MsgText(113) + " A0");
}

TEST_F(ProcessorPTest, ApprovedReplyText) {
    a2 = -1;
    a6 = Reply("09", 'A');
    Run(3);
    EXPECT_EQ(a7, "123456");
    G().FormKindG = -1;  // a check with code 09 adds its notice
    Run(3);
    EXPECT_EQ(a7, "123456" + MsgText(719));
}

TEST_F(ProcessorPTest, SettlementHeaderWithSevenRecords) {
    G().IndustryFoodOrBar = -1;
    G().ScreenStyle = -1;
    a3 = 7;
    a5 = -1234;
    a9 = "1234";
    a7 = "xxAB";
    Run(5);
    EXPECT_EQ(a4, 250);
    ASSERT_GE(a8.size(), 51u);
    EXPECT_EQ(a8.substr(0, 2), "AB");
    EXPECT_EQ(a8.substr(22, 4), "0006");
    EXPECT_EQ(a8.substr(26, 4), "0256");
    EXPECT_EQ(a8.substr(30, 4), "0007");
    EXPECT_EQ(a8.substr(34, 9), "-00001234");
    EXPECT_EQ(a8.substr(43, 9), " 01001ZQS");

    G().IndustryFoodOrBar = 0;
    a6 = "SHORT";
    Run(5);
    EXPECT_EQ(a8, "ABSHORTZQS" + (MsgText(471) + Str(16, ' ')).substr(0, 16));
}

TEST_F(ProcessorPTest, MultiPartReplyIsSpliced) {
    const Str head = "00000000000A" + Str(18, '0') + "01";  // 32 characters, one block
    a6 = head + "0123456789ABCDEF" + "DATA-BLOCK-ONE!!";
    a4 = static_cast<std::int32_t>(a6.size());
    a7 = "P";
    Run(9);
    EXPECT_EQ(a6, "");
    EXPECT_EQ(a4, 0);
    EXPECT_EQ(a9,
              " 00"
              "0123456789ABCDEF"
              "12");
    EXPECT_EQ(1, a5) << "the request for the next part is to be sent";

    a6 = head + Str(16, 'E') + "TAIL";
    a4 = static_cast<std::int32_t>(a6.size());
    Run(9);
    EXPECT_EQ(a6, head + Str(16, 'E') + "DATA-BLOCK-ONE!!" + "TAIL");
    EXPECT_EQ(0, a5);
    EXPECT_EQ(a4, static_cast<std::int32_t>(a6.size()));
}

TEST_F(ProcessorPTest, RequestFlags) {
    struct Case {
        const char* txn;
        const char* host;
        std::int32_t slot, phase;
        const char* flags;
    } cases[] = {{"G3", "00", 1, 0, "N0N9"},
                 {"C5", "00", 7, 0, "N0N4"},
                 {"C5", "00", 2, 0, "N0N8"},
                 {"C5", "30", 2, 0, "N0N0"},
                 {"C1", "00", 1, -1, "N1N1"}};
    for (const Case& c : cases) {
        G().WorkString = c.txn;
        G().HostTxnCode = c.host;
        G().CardTypeSlot = c.slot;
        G().StrStore5x12Tables[1][c.slot] = "ABCD12345678";
        a2 = c.phase;
        a3 = 1;
        a6 = "MESSAGE";
        a4 = 4;
        a8 = "BODY";
        Run(11);
        EXPECT_EQ(a8, c.flags) << c.txn;
        EXPECT_EQ(a7.substr(0, 12), Str("ABCDZ01M") + c.flags) << c.txn;
        EXPECT_EQ(a7.substr(12, 2), c.host);
        EXPECT_EQ(a6.substr(0, 4), "MESS");
    }
}

}  // namespace
}  // namespace zov
