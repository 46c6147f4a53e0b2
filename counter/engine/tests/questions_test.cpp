// The message line and the yes/no question, with no one at the keys and with a keystroke script.
#include "record/questions.h"

#include "files_test_support.h"

namespace zov::testing {
namespace {

struct QuestionsTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(146, "ERROR");
        SetMessage(73, "PRESS A KEY");
        SetMessage(30, "DELETE");
        SetMessage(165, "APPROVE");
        G().AnswerKeys = "YNQV";
    }
    // Keys come from a script of these bytes, as the start-up switch Y arranges.
    void Script(const std::string& bytes) { KeyScript(bytes); }
    static std::int32_t Ask(std::int32_t n, std::int32_t yesBarred = 0) {
        std::int32_t answer = 99;
        AskYesNo(n, yesBarred, answer);
        return answer;
    }
};

TEST_F(QuestionsTest, WithoutTheEntryScreenNothingIsAskedOrShown) {
    EXPECT_EQ(kAnswerNone, Ask(-5));
    EXPECT_EQ("ERROR 5 Retry", G().RtMessageText);
    EXPECT_EQ(kAnswerNone, Ask(30));
    EXPECT_EQ("DELETE", G().RtMessageText);

    G().TraceLevel = 1;
    ::testing::internal::CaptureStdout();
    ShowMessage("quiet", 1, 1);
    ShowMessageNum(30, 1, 0);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QuestionsTest, MessagesGoToStandardOutputWhenTheTraceOrWaitAsks) {
    G().EntryScreenFlag = -1;
    ::testing::internal::CaptureStdout();
    ShowMessage("framed only", 0, 0);  // the frame shows nothing in the library
    ShowMessage("waits", 1, 1);
    G().TraceLevel = 3;
    ShowMessageNum(30, 0, 0);
    G().MessagesOff = -1;
    ShowMessage("suppressed", 1, 0);
    EXPECT_EQ("waits PRESS A KEY\nDELETE\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(QuestionsTest, ScriptedKeysAnswerByTheirLetter) {
    struct Case {
        const char* keys;
        std::int32_t n, yesBarred, answer;
    } cases[] = {
        {"y", 30, 0, kAnswerYes},  // keys are upper-cased
        {"N", 30, 0, kAnswerNo},   {"Q", 30, 0, kAnswerNone},
        {"XZN", 30, 0, kAnswerNo},  // keys not in the text are refused
        {"YN", 30, -1, kAnswerNo},  // the first letter is barred
        {"VN", 30, 0, kAnswerNo},   // a further letter only for message 165
        {"V", 165, 0, 1},          {"|", 30, 0, kAnswerNone},     // Esc
        {"|", 165, 0, 2},          {"YYY", 30, -1, kAnswerNone},  // the script ends: Esc for ever
    };
    for (const auto& c : cases) {
        Script(c.keys);
        EXPECT_EQ(c.answer, Ask(c.n, c.yesBarred)) << c.keys << " " << c.n;
    }
    EXPECT_EQ("DELETE?(Y/N)  ", G().RtMessageText);
    Script("N");
    EXPECT_EQ(kAnswerNo, Ask(-5));
    EXPECT_EQ("ERROR 5 Retry?(Y/N)  ", G().RtMessageText);
}

// The clerk's answer as the question's callers read it: yes -1, no -2, the third letter 0.
TEST_F(QuestionsTest, ClerkAnswersAreYesMinusOneAndNoMinusTwo) {
    Script("YNQ");
    EXPECT_EQ(kClerkYes, AskClerk(30));
    EXPECT_EQ(kClerkNo, AskClerk(30));
    EXPECT_EQ(kAnswerNone, AskClerk(30));
}

TEST_F(QuestionsTest, NoKeyAtAllAnswersNone) {
    G().EntryScreenFlag = -1;  // no script: the keyboard path has no key
    EXPECT_EQ(kAnswerNone, Ask(30));
    G().AuxDeviceMode = 1;
    Script("Y");
    EXPECT_EQ(kAnswerNone, Ask(30));
}

}  // namespace
}  // namespace zov::testing
