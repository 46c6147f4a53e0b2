#include "program/main_program.h"

#include "engine_fixture.h"
#include "record/amounts_dates.h"

namespace zov::testing {
namespace {

std::string* g_ran;

struct MainProgramTest : EngineTest {
    std::string ran;
    std::vector<std::pair<char, ChainProgram>> replaced;

    void SetUp() override {
        EngineTest::SetUp();
        g_ran = &ran;
        G().TodayText = "12-26-2026";
        G().RequestRun = 1;
    }
    void TearDown() override {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            SetChainProgram(it->first, it->second);
        EngineTest::TearDown();
    }
    void Stand(char letter, ChainProgram program) {
        replaced.emplace_back(letter, SetChainProgram(letter, program));
    }
    void RunChain(const std::string& chain) {
        G().ProgramChain = chain;
        std::int32_t count = 1;
        Str text;
        EngineMain(count, text);
    }
};

TEST_F(MainProgramTest, EmptyChainRunsTheDispatcherFirst) {
    Stand('1', [] {
        *g_ran += "1" + Str(1, static_cast<char>(G().ChainSubCode));
        G().AnswerText = "YDONE";
        G().ProgramChain = "u " + G().ProgramChain;
    });
    RunChain("");
    EXPECT_EQ("1 ", ran);
    EXPECT_EQ("YDONE", G().AnswerText);
    EXPECT_EQ("", G().ProgramChain);
}

TEST_F(MainProgramTest, ChainRunsTwoCharactersAtATime) {
    Stand('C', [] { *g_ran += "C" + Str(1, static_cast<char>(G().ChainSubCode)); });
    Stand('S', [] { *g_ran += "S" + Str(1, static_cast<char>(G().ChainSubCode)); });
    RunChain("CEZzS1u C1");  // "E" does nothing, "Z" is skipped, "u" ends the run
    EXPECT_EQ("CES1", ran);
    EXPECT_EQ("C1", G().ProgramChain);
}

TEST_F(MainProgramTest, UPutsHostMessageEmptyProgramAndEndInFront) {
    Stand('C', [] { *g_ran += "C"; });
    RunChain("U ");
    EXPECT_EQ("C", ran);
    RunChain("P ");
    EXPECT_EQ("CC", ran);
}

TEST_F(MainProgramTest, AProgramNotInThisBuildEndsTheRequestAndSaysSo) {
    Stand('T', nullptr);
    RunChain("T1X ");
    EXPECT_EQ("NProgram T is not available", G().AnswerText);
    EXPECT_EQ("X ", G().ProgramChain);
}

TEST_F(MainProgramTest, MenuStepRestartsTheRunWithoutWaiting) {
    Stand('C', [] { *g_ran += "C"; });
    G().KeyboardMode = 'B';
    RunChain("R C u ");
    EXPECT_EQ("C", ran);
    EXPECT_EQ(0, G().CurrentProcessorCode);
    EXPECT_EQ(0, G().MenuChoice);
}

TEST_F(MainProgramTest, ADayChangeRunsItsProgramBeforeTheDispatcher) {
    Stand('1', [] {
        *g_ran += "1";
        G().ProgramChain = "u ";
    });
    ChainProgram previous = SetDayChangeProgram([] { *g_ran += "D"; });
    G().TodayText = DateTextLocal();
    RunChain("");
    win32::clock::advance_ms(24LL * 3600 * 1000);
    RunChain("");
    SetDayChangeProgram(previous);
    EXPECT_EQ("1D1", ran);
}

TEST_F(MainProgramTest, AChainThatNeverEndsIsStopped) {
    Stand('1', [] {});
    RunChain("");
    EXPECT_EQ("NRequest stopped: its program chain does not end", G().AnswerText);
}

}  // namespace
}  // namespace zov::testing
