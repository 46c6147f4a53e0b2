// The idle loop as the main program sees it: the steps each pass puts in front of the chain.
#include "dispatch/idle_loop.h"

#include "dispatch_test_support.h"
#include "record/amounts_dates.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

struct IdleTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        auto& g = G();
        g.PromptWaitTicks = 100;
        g.PromptWaitTicks2 = 0;
        g.TodayText = DateTextLocal();
        g.ProgramChain.clear();
    }
    static std::string Pass(char entry = ' ') {
        auto& g = G();
        g.ProgramChain.clear();
        g.ChainSubCode = static_cast<unsigned char>(entry);
        IdleLoop();
        return g.ProgramChain;
    }
};

TEST_F(IdleTest, TimeoutFollowsTheProcessorAndTheSetFileTimes) {
    const struct {
        const char* processor;
        std::int32_t idle, keyWait, extra, timeout;
    } cases[] = {
        {"4", 50, 100, 30, 330}, {"M", 50, 100, 30, 19}, {"m", 0, 100, 30, 19},
        {"V", 50, 100, 30, 50},  {"V", 0, 72, 30, 72},   {"V", 0, 100, 30, 130},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.ProcessorLetter = c.processor;
        g.IdleTimeSetting = c.idle;
        g.PromptWaitTicks = c.keyWait;
        g.PromptWaitTicks2 = c.extra;
        EXPECT_EQ(c.timeout, IdleTimeout()) << c.processor << c.idle << c.keyWait;
    }
}

TEST_F(IdleTest, CallerRunEndsAndEndsTheHostSessionAfterTheTimeout) {
    EXPECT_EQ("u ", Pass());
    EXPECT_EQ(1, IdleState().idleState);
    EXPECT_EQ("u ", Pass());  // the same timer runs on
    win32::clock::advance_ms(10000);
    EXPECT_EQ("CEu ", Pass());
    EXPECT_EQ(-1, IdleState().idleState);
    EXPECT_EQ("u ", Pass());  // no second "CE" until a request file is taken over
}

TEST_F(IdleTest, SingleStationEndsTheHostSessionAtOnce) {
    G().StationCount = 1;
    EXPECT_EQ("CEu ", Pass());
}

TEST_F(IdleTest, PollOptionPollsTheHostFirst) {
    G().PollOption = -1;
    EXPECT_EQ("CPmP", Pass());
    EXPECT_EQ("u ", Pass('P'));
}

TEST_F(IdleTest, RequestFileIsTakenOverForTheCompletionStep) {
    auto& g = G();
    Write("VANDR002.REQ", "\"C1\",\"4111111111111111\"\r\n\"XX\"\r\n");
    Write("VANDR002.ANS", "old\r\n");
    g.FieldValueArray[3] = "left over";
    EXPECT_EQ("2Om ", Pass('P'));
    EXPECT_EQ(root + "VANDR002.REQ", g.RequestPath);
    EXPECT_EQ("", g.WorkString);
    EXPECT_EQ("", g.FieldValueArray[3]);
    EXPECT_EQ(root + "VANDR002.TMP", g.AnswerFileName);
    EXPECT_FALSE(Exists("VANDR002.ANS"));
    EXPECT_EQ('D', g.CurrentProcessorCode);
    EXPECT_EQ(0, IdleState().idleState);
}

TEST_F(IdleTest, DisplayLevelThreeKeepsTheOldAnswerFile) {
    auto& g = G();
    Write("VANDR002.ANS", "old\r\n");
    g.KeyboardField0Mode = 3;
    g.WorkString = root + "VANDR002.REQ";
    EXPECT_EQ("2Om ", Pass('A'));
    EXPECT_TRUE(Exists("VANDR002.ANS"));
    EXPECT_EQ(root + "VANDR002.ANS", g.AnswerFileName);
}

TEST_F(IdleTest, UnattendedModeHandsTheFileToTheDispatcher) {
    auto& g = G();
    g.ExchangeKind = 9;
    g.WorkString = "kept";
    IdleState().name = "HANDOFF.REQ";  // the name the scan handed out
    EXPECT_EQ("1Bm ", Pass('A'));
    EXPECT_EQ("kept", g.WorkString);
    EXPECT_EQ("HANDOFF.REQ", g.RequestPath);
    EXPECT_EQ("HANDOFF.REQ", g.AnswerFileName);
}

TEST_F(IdleTest, EntryCEndsTheRequestForTheCaller) {
    auto& g = G();
    EXPECT_EQ("U ", Pass('C'));
    g.OptionsField5Mode = 1;
    EXPECT_EQ("u ", Pass('C'));
    g.SwitchGPos = 4;
    EXPECT_EQ("U ", Pass('C'));
}

}  // namespace
}  // namespace zov::testing
