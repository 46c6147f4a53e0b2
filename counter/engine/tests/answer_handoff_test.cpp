// The answer hand-off as the point-of-sale program sees it: the answer's letter and the hand-off
// file in the form of each mode.
#include "hostmsg/answer_handoff.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct HandOffTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        auto& g = G();
        g.WorkString = "C1";
        g.FieldValueArray[0] = "4111111111111111";
        g.FieldValueArray[1] = "5.00";
        g.ExtensionValue3 = "HOST REPLY";
        g.ExtensionValue3Length = 10;
        g.AnswerFileName = root + "hand.off";
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(Read("hand.off"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static std::int32_t Deliver(std::int32_t code, std::int32_t flag = 0) {
        DeliverAnswer(code, flag);
        return code;
    }
};

TEST_F(HandOffTest, EmptyFileNameOnlyPutsTheLetterInFront) {
    auto& g = G();
    g.AnswerFileName.clear();
    g.AnswerText = "OK  ";
    EXPECT_EQ(1, Deliver(1));
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ("HOST REPLY", g.ExtensionValue3);
    EXPECT_FALSE(Exists("hand.off"));
}

TEST_F(HandOffTest, LettersOfTheResultCode) {
    const struct {
        std::int32_t code, secondApproval;
        const char* txnCode;
        const char* answer;
        const char* delivered;
        std::int32_t returned;
    } cases[] = {
        {1, 0, "C1", "DONE", "YDONE", 1},   {1, -1, "C1", "DONE", "QDONE", 1},
        {0, 0, "C1", "DONE", "NDONE", 0},   {2, 0, "C1", "DONE", "NDONE", 0},
        {1, 0, "P1", "YDONE", "YDONE", 1},  {1, 0, "P1", "NDONE", "NDONE", 1},
        {1, 0, "C1", "YDONE", "YYDONE", 1},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.AnswerFileName.clear();
        g.WorkString = c.txnCode;
        g.SecondApprovalFlag = c.secondApproval;
        g.AnswerText = c.answer;
        EXPECT_EQ(c.returned, Deliver(c.code)) << c.code << c.answer;
        EXPECT_EQ(c.delivered, g.AnswerText) << c.code << c.txnCode << c.answer;
    }
}

TEST_F(HandOffTest, ShortAnswerIsTakenFromTheHostReply) {
    auto& g = G();
    g.AnswerFileName.clear();
    g.AnswerText = "";
    Deliver(0);
    EXPECT_EQ("NHOST REPLY", g.AnswerText);
}

TEST_F(HandOffTest, HandOffFileByMode) {
    const std::string record = "\"C1\",\"4111111111111111\",\"5.00\"";
    const struct {
        std::int32_t mode, flag;
        std::vector<std::string> starts;  // the start of each line of the file
    } cases[] = {
        {0, 0, {record, "\""}},   {1, 0, {record, "\"YAB    \""}}, {2, 0, {record, "\""}},
        {-1, 0, {"\"YAB    \""}}, {-1, -1, {record, "\""}},  // the flag makes -1 count as 2
        {-3, 0, {"\"YAB    \""}},
    };
    for (const auto& c : cases) {
        auto& g = G();
        std::filesystem::remove(root + "hand.off");
        g.ExchangeKind = c.mode;
        g.AnswerText = "AB";
        g.ExtensionValue3 = "HOST REPLY";
        g.ExtensionValue3Length = 10;
        EXPECT_EQ(1, Deliver(1, c.flag));
        EXPECT_EQ("YAB", g.AnswerText);
        EXPECT_EQ("HOST REPLY", g.ExtensionValue3) << c.mode;
        EXPECT_EQ(10, g.ExtensionValue3Length);
        const auto lines = Lines();
        ASSERT_EQ(c.starts.size(), lines.size()) << c.mode << " " << Read("hand.off");
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(0u, lines[i].find(c.starts[i])) << c.mode << ": " << lines[i];
    }
}

TEST_F(HandOffTest, ModeThreeAppendsToTheAnswerTable) {
    auto& g = G();
    std::filesystem::remove(root + "hand.off");
    g.ExchangeKind = 3;
    g.AnswerText = "AB";
    Deliver(1);
    const std::string table = Read("hand.off");
    ASSERT_EQ(119u, table.size());
    EXPECT_EQ('\x03', table[0]);
}

TEST_F(HandOffTest, SecondLineOfModeTwoCarriesTheAnswer) {
    auto& g = G();
    g.ExchangeKind = 2;
    g.AnswerText = "AB";
    Deliver(1);
    const auto lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[1].find("\"YAB\"")) << lines[1];
}

TEST_F(HandOffTest, TypeAheadRouteWritesNoFile) {
    auto& g = G();
    g.ExchangeKind = 1;
    g.SwitchGPos = 1;
    g.KeyboardField0Mode = 0;
    g.AnswerText = "AB";
    Deliver(1);
    EXPECT_EQ("YAB", g.AnswerText);
    EXPECT_FALSE(Exists("hand.off"));
}

TEST_F(HandOffTest, ScratchFileIsCopiedLineByLine) {
    SetMessage(500, "SCR");  // "-500" names the set's scratch file
    Write("VANDRELL.SCR", "one\r\ntwo\r\n");
    CopyScratchFileTo(root + "copy.txt");
    const std::string copy = Read("copy.txt");
    EXPECT_NE(std::string::npos, copy.find("one")) << copy;
    EXPECT_NE(std::string::npos, copy.find("two")) << copy;
}

// The station never reads half an answer: each answer replaces the file in one step (a new
// file, not the old one written in place), keeps what the file held, and leaves no work file.
TEST_F(HandOffTest, AnswersReplaceTheFileInOneStep) {
    auto& g = G();
    g.ExchangeKind = 1;
    Write("hand.off", "\"EARLIER\"\r\n");
    struct stat before {};
    ASSERT_EQ(0, ::stat((root + "hand.off").c_str(), &before));
    g.AnswerText = "DONE";
    Deliver(1);
    struct stat after {};
    ASSERT_EQ(0, ::stat((root + "hand.off").c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("\"EARLIER\"", lines[0]);
    EXPECT_FALSE(Exists("hand.off~"));
}

// The program that put the request may be another user of the group; nobody else reads it.
TEST_F(HandOffTest, AnswerFileIsOwnerAndGroupNeverOthers) {
    auto& g = G();
    g.ExchangeKind = 1;
    Write("hand.off", "\"EARLIER\"\r\n");
    ::chmod((root + "hand.off").c_str(), 0666);
    g.AnswerText = "DONE";
    Deliver(1);
    struct stat st {};
    ASSERT_EQ(0, ::stat((root + "hand.off").c_str(), &st));
    EXPECT_EQ(0660u, st.st_mode & 07777u);
    EXPECT_EQ(::getegid(), st.st_gid);
}

}  // namespace
}  // namespace zov::testing
