// The answer of a request as the caller and its answer file get it, and the request file put
// aside after it.
#include "hostmsg/answer_publish.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files_test_support.h"

namespace zov::testing {
namespace {

struct Answers : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.AnswerFileName = root + "ans.txt";
        g.SwitchGPos = 2;
        g.KeyboardField0Mode = 2;
        g.CurrentProcessorCode = 'V';
        g.WorkString = "C1";
    }
};

TEST_F(Answers, AnswerLineOfModeMinusOneHoldsOnlyTheVerdictAndPaddedText) {
    auto& g = G();
    g.ExchangeKind = -1;
    g.ExtensionValue3 = "HOST REPLY";
    g.ExtensionValue3Length = 10;
    Str text = "05";
    std::int32_t approved = 0;
    PublishAnswer(text, approved);
    EXPECT_EQ("N05", g.AnswerText);
    EXPECT_EQ("05    ", text);
    std::string file = Read("ans.txt");
    file.erase(std::remove(file.begin(), file.end(), '\r'), file.end());
    EXPECT_EQ("\"N05    \"\n", file);
    EXPECT_EQ("HOST REPLY", g.ExtensionValue3);
    EXPECT_EQ(10, g.ExtensionValue3Length);
}

TEST_F(Answers, VerdictLetters) {
    auto& g = G();
    g.CurrentProcessorCode = 'M';
    const struct {
        const char* reply;
        std::int32_t approved, second;
        const char* answer;
    } cases[] = {
        {"APPROVED 1", -1, 0, "PTEXT"},  // approved, not captured
        {"CAPTURED 1", -1, 0, "YTEXT"},
        {"CAPTURED 1", -1, -1, "QTEXT"},
        {"CAPTURED 1", 0, 0, "NTEXT"},
    };
    for (const auto& c : cases) {
        g.ExtensionValue3 = c.reply;
        g.SecondApprovalFlag = c.second;
        Str text = "TEXT";
        std::int32_t approved = c.approved;
        PublishAnswer(text, approved);
        EXPECT_EQ(c.answer, g.AnswerText) << c.reply;
    }
}

TEST_F(Answers, AnswerFileOnlyFromMode2Up) {
    auto& g = G();
    g.ExchangeKind = -1;
    for (std::int32_t mode : {-1, 0, 1}) {
        g.KeyboardField0Mode = mode;
        Str text = "OK";
        std::int32_t approved = -1;
        PublishAnswer(text, approved);
        EXPECT_FALSE(Exists("ans.txt")) << mode;
        EXPECT_EQ("OK", text);
    }
    // The unattended hand-off writes nothing, whatever the mode.
    g.KeyboardField0Mode = 2;
    g.ExchangeKind = 9;
    Str text = "OK";
    std::int32_t approved = -1;
    PublishAnswer(text, approved);
    EXPECT_FALSE(Exists("ans.txt"));
}

TEST_F(Answers, ModesWithTheRecordWriteItBeforeTheLine) {
    auto& g = G();
    g.FieldValueArray[0] = "4111111111111111";
    g.FormFieldTotal = 1;
    for (std::int32_t kind : {0, 1, 2}) {
        std::filesystem::remove(root + "ans.txt");
        g.ExchangeKind = kind;
        g.ExtensionValue3 = "HOST";
        g.ExtensionValue3Length = 4;
        Str text = "OK";
        std::int32_t approved = -1;
        PublishAnswer(text, approved);
        const std::string file = Read("ans.txt");
        EXPECT_EQ(0u, file.find("\"C1\"")) << kind << file;
        EXPECT_EQ(kind == 1, file.find("\"YOK    \"") != std::string::npos) << kind << file;
        EXPECT_EQ(kind == 2, file.find("\"OK\"") != std::string::npos) << kind << file;
        EXPECT_EQ("HOST", g.ExtensionValue3);
    }
}

TEST_F(Answers, RetiredRequestFileMovesAsideAndTheFlagWaitsForTheQueue) {
    auto& g = G();
    Write("req/R1.REQ", "\"C1\"\r\n");
    Write("req/R1.ANS", "answer\r\n");
    g.RequestPath = root + "req/R1.REQ";
    g.AnswerFileName = root + "req/R1.ANS";
    g.QueuedRecordCount = 1;
    std::int32_t flag = -1;
    RetireRequestFile(flag);
    EXPECT_FALSE(Exists("req/R1.REQ"));
    EXPECT_EQ("\"C1\"\r\n", Read("VANDRELL." + MsgText(492)));
    EXPECT_EQ("", g.RequestPath);
    EXPECT_EQ("", g.AnswerFileName);
    EXPECT_EQ(-1, flag);
    g.QueuedRecordCount = 0;
    RetireRequestFile(flag);
    EXPECT_EQ(0, flag);
    flag = 0;
    g.RequestPath = "unchanged";
    RetireRequestFile(flag);
    EXPECT_EQ("unchanged", g.RequestPath);
}

TEST_F(Answers, AnswerFileKeepsItsNameInMode3) {
    auto& g = G();
    Write("req/R2.ANS", "answer\r\n");
    g.AnswerFileName = root + "req/R2.ANS";
    g.KeyboardField0Mode = 3;
    std::int32_t flag = -1;
    RetireRequestFile(flag);
    EXPECT_TRUE(Exists("req/R2.ANS"));
}

TEST_F(Answers, RecordRequestSwapsTheExpiryPairs) {
    auto& g = G();
    g.ExpiryFieldIndex = 1;
    g.DateOrder = -2;
    const struct {
        const char* expiry;
        const char* result;
    } cases[] = {{"ABCD", "CDAB"}, {"ABCDEF", "CDABEF"}, {"ABC", "ABC"}};
    for (const auto& c : cases) {
        g.FieldValueArray[1] = c.expiry;
        std::int32_t value = -1, done = -1;
        PrepareRecordRequest(value, done);
        EXPECT_EQ(c.result, g.FieldValueArray[1]);
        EXPECT_EQ(-1, value);
    }
    g.DateOrder = 0;
    g.FieldValueArray[1] = "ABCD";
    std::int32_t value = -1, done = 0;
    PrepareRecordRequest(value, done);
    EXPECT_EQ(-1, done);
    EXPECT_EQ("ABCD", g.FieldValueArray[1]);
}

}  // namespace
}  // namespace zov::testing
