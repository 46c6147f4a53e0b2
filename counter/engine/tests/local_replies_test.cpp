#include "hostmsg/local_replies.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "runtime/messages.h"

namespace zov {
namespace {

struct LocalRepliesTest : testing::EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        EngineGlobals& g = G();
        g.AmountFieldIndex = g.AccountFieldIndex = g.ExpiryFieldIndex = -1;
        g.ResponseFieldIndex = g.RoleFieldIndexA = g.RoleFieldIndexB = -1;
        g.FieldSeparatorText = "\x1C";
        g.SpaceText = " ";
        g.TraceLevel = 11;  // fixed reference text "123456999999"
    }
    static Str Compose(char processor) {
        G().CurrentProcessorCode = processor;
        Str reply;
        ParseProcessorResponse(reply);
        return reply;
    }
    // A sale "C1" with an amount field 1 and expiry field 2: an authorization request.
    static void Sale(const Str& amount) {
        EngineGlobals& g = G();
        g.WorkString = "C1";
        g.FieldCodeList = "Acc Amt Exp";
        g.AmountFieldIndex = 1;
        g.ExpiryFieldIndex = 2;
        g.FieldValueArray[1] = amount;
    }
};

TEST_F(LocalRepliesTest, ApprovalFieldIsJustifiedByProcessor) {
    struct Case {
        char processor;
        Str reply;
    } cases[] = {{'T', "OK     12"}, {'W', MsgText(615) + "12    --"}};
    for (const Case& c : cases) {
        G().WorkString = "CX";  // not an authorization: the plain layouts
        G().FieldCodeList = "Apv";
        G().FieldValueArray[0] = " 12 ";
        EXPECT_EQ(Compose(c.processor), c.reply) << c.processor;
        EXPECT_EQ(G().FieldValueArray[0], "") << c.processor;
    }
}

TEST_F(LocalRepliesTest, DefaultApprovalCode) {
    G().WorkString = "CX";
    EXPECT_EQ(Compose('Z'), "OK 000001");
    G().TrainingMode = -1;  // option D takes the code from the reference text
    EXPECT_EQ(Compose('Z'), "OK 699999");
}

TEST_F(LocalRepliesTest, OptionDDeclinesByLastDigit) {
    G().TrainingMode = -1;
    struct Case {
        const char* amount;
        std::int32_t fPrefix;
        Str reply;
    } cases[] = {{"10.03", 0, MsgText(688)},
                 {"10.01", 0, MsgText(608)},
                 {"10.09", 0, MsgText(19)},
                 {"10.09", -1, MsgText(35) + " 699999"},
                 {"10.05", 0, MsgText(35) + " 699999"}};
    for (const Case& c : cases) {
        Sale(c.amount);
        G().AccountFPrefix = c.fPrefix;
        EXPECT_EQ(Compose('Z'), c.reply) << c.amount;
    }
}

TEST_F(LocalRepliesTest, ProcessorFourWrapsWithGroupTwoTail) {
    Sale("5.00");
    G().FormKind = 2;
    const Str fs = "\x1C";
    EXPECT_EQ(Compose('4'),
              "1" + fs + MsgText(35).substr(0, 2) + "000001" + fs + "1234" + fs + "A048P");
}

TEST_F(LocalRepliesTest, ProcessorIAddressMark) {
    Sale("5.00");
    G().TrainingMode = -1;
    G().RoleFieldIndexB = 3;
    G().FieldValueArray[3] = "1 MAIN ST";
    const Str reply = Compose('I');
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply.substr(reply.size() - 2), "\x1CY");
}

TEST_F(LocalRepliesTest, ProcessorSOutsideSettlementGetsTheELayout) {
    G().ExtensionValue6 = "1234";
    Sale("5.00");
    const Str e = Compose('S');
    EXPECT_EQ(e.size(), 45u);
    EXPECT_EQ(e.substr(0, 16), Str(9, ' ') + "E1234" + "00");
    EXPECT_EQ(e.substr(16, 12), "000001123456");
}

TEST_F(LocalRepliesTest, FixedReferenceInOutputModeEleven) {
    G().WorkString = "CX";
    G().CurrentProcessorCode = 'L';
    Str reply;
    ParseProcessorResponse(reply);
    EXPECT_EQ(reply, "1111123456999999OK" + Str(30, ' ') + "12\x1C");
}

}  // namespace
}  // namespace zov
