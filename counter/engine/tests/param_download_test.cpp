#include "hostmsg/param_download.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace zov {
namespace {

struct ParamDownloadTest : testing::EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        EngineGlobals& g = G();
        g.CurrentProcessorCode = 'Y';
        g.FieldSeparatorText = "\x1C";
        g.SettlementHeaderText = "HD000000000000XX";
        g.CardTypeSlot = 1;
    }
    static Str Answer(const Str& dial1, const Str& dial2, const Str& merchant) {
        return "0123456789" + dial1 + "\x1C" + dial2 + "\x1C" + merchant + "\x1C" +
               G().SettlementHeaderText + "960";
    }
};

TEST_F(ParamDownloadTest, RequestOnlyOutsideSettlement) {
    Str message;
    std::int32_t flag = 0;
    EXPECT_EQ(ParamDownloadRequest("ABC18XYZ", message, flag), -1);
    EXPECT_EQ(message, "HD000000000000XX960");
    EXPECT_EQ(flag, -1);

    message.clear();
    flag = 0;
    G().SettlementPhase = -1;
    EXPECT_EQ(ParamDownloadRequest("ABC18XYZ", message, flag), 0);
    G().SettlementPhase = 0;
    G().CurrentProcessorCode = 'y';  // letters are case-sensitive
    EXPECT_EQ(ParamDownloadRequest("ABC18XYZ", message, flag), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(flag, 0);
}

TEST_F(ParamDownloadTest, AnswerUpdatesSharedDialSettingsAndMerchant) {
    EngineGlobals& g = G();
    // Slots 1 and 3 share the old number; slot 2 has its own. The prefix "9," stays in front and
    // what followed the number (from its 12th character) stays behind.
    for (std::int32_t s : {1, 3}) g.StrStore3x2BTables[0][0][s] = "9,5551234567 EXT";
    g.StrStore3x2BTables[1][0][3] = "9,5551234567 EXT";
    g.StrStore3x2BTables[0][0][2] = "5550000000";
    g.StrStore3x2BTables[0][1][1] = "ATDTW8005550000";
    for (std::int32_t s : {1, 4}) g.StrStore5x12Tables[3][s] = "OLDMERCHANT1";

    Str reply = Answer(" 8005551111 ", "8009990000", "NEWMERCHANT9");
    std::int32_t length = static_cast<std::int32_t>(reply.size());
    const Str received = reply;
    std::int32_t flag = 0;
    EXPECT_EQ(ParamDownloadAnswer(reply, length, flag), -1);
    EXPECT_EQ(reply, received);
    EXPECT_EQ(g.ExtensionValue3, received);

    EXPECT_EQ(g.StrStore3x2BTables[0][0][1], "9,8005551111EXT");
    EXPECT_EQ(g.StrStore3x2BTables[0][0][3], "9,8005551111EXT");
    EXPECT_EQ(g.StrStore3x2BTables[1][0][3], "9,8005551111EXT");
    EXPECT_EQ(g.StrStore3x2BTables[0][0][2], "5550000000");
    EXPECT_EQ(g.StrStore3x2BTables[0][1][1], "ATDTW8009990000");
    EXPECT_EQ(g.StrStore5x12Tables[3][1], "NEWMERCHANT9");
    EXPECT_EQ(g.StrStore5x12Tables[3][4], "NEWMERCHANT9");
    EXPECT_EQ(g.SettlementHeaderText, "HDNEWMERCHANT9XX");
}

TEST_F(ParamDownloadTest, ShortOrUnsafeValuesChangeNothing) {
    EngineGlobals& g = G();
    g.StrStore3x2BTables[0][0][1] = "5551234567";
    g.StrStore3x2BTables[0][1][1] = "5557654321";
    g.StrStore5x12Tables[3][1] = "OLDMERCHANT1";
    Str reply = Answer("123456", "80\"0999000", "NEW\x01MERCHANT");
    std::int32_t length = static_cast<std::int32_t>(reply.size()), flag = 0;
    EXPECT_EQ(ParamDownloadAnswer(reply, length, flag), -1);
    EXPECT_EQ(g.StrStore3x2BTables[0][0][1], "5551234567");
    EXPECT_EQ(g.StrStore3x2BTables[0][1][1], "5557654321");
    EXPECT_EQ(g.StrStore5x12Tables[3][1], "OLDMERCHANT1");
    EXPECT_EQ(g.SettlementHeaderText, "HD000000000000XX");
}

TEST_F(ParamDownloadTest, ContinueFlagRestartsAndOtherRepliesPass) {
    Str reply = "ORDINARY REPLY TEXT";
    std::int32_t length = 19, flag = 0;
    EXPECT_EQ(ParamDownloadAnswer(reply, length, flag), 0);
    EXPECT_EQ(reply, "ORDINARY REPLY TEXT");

    G().TrainingMode = -1;
    reply = Answer("8005551111", "8009990000", "NEWMERCHANT9");
    EXPECT_EQ(ParamDownloadAnswer(reply, length, flag), 0);

    G().TrainingMode = 0;
    flag = -1;
    EXPECT_EQ(ParamDownloadAnswer(reply, length, flag), 1);
    EXPECT_EQ(G().StrStore5x12Tables[3][1], "NEWMERCHANT9");
}

}  // namespace
}  // namespace zov
