// Help lines and the table picker, observed through the lines handed to the screen.
#include "program/help_lines.h"

#include <map>

#include "entry/screen_frame.h"
#include "files_test_support.h"

namespace zov::testing {
namespace {

struct HelpLinesTest : FilesTest {
    std::map<std::int32_t, Str> rows;
    void SetUp() override {
        FilesTest::SetUp();
        SetEntryScreenRecorder(
            [this](const Str& t, std::int32_t r, std::int32_t) { rows[r] = t; });
        Write("HELP.HLP",
              "\"CMx\",\"a|b|c\"\n"
              "\"LONGTOPIC\",\"first|second\"\n"
              "XPLAIN whole|line\n");
        Str set = "\x1d" + root + "HELP.";
        HelpScreen(set);
        G().ScreenTopRow = 2;
    }
    void TearDown() override {
        SetEntryScreenRecorder(nullptr);
        FilesTest::TearDown();
    }
};

TEST_F(HelpLinesTest, ThreePartTopicFillsThreeRowsAndKeepsTheRow) {
    EXPECT_EQ(root + "HELP.HLP", G().HelpFileName);
    G().ScreenRow = 10;
    Str topic = "CMx";
    HelpScreen(topic);
    EXPECT_EQ((std::map<std::int32_t, Str>{{10, "a"}, {11, "b"}, {12, "c"}}), rows);
    EXPECT_EQ(10, G().ScreenRow);
    EXPECT_EQ("CMx", topic);
}

TEST_F(HelpLinesTest, LastRowStopsAtTheScreenEnd) {
    G().ScreenRow = 21;  // 23 - 2 = 21
    Str topic = "CMx";
    HelpScreen(topic);
    EXPECT_EQ((std::map<std::int32_t, Str>{{21, "a"}}), rows);
}

TEST_F(HelpLinesTest, LongTopicIsUpperCasedAndMatchedCaseBlind) {
    G().ScreenRow = 5;
    Str topic = "longtopic ";
    HelpScreen(topic);
    EXPECT_EQ("LONGTOPIC", topic);
    EXPECT_EQ((std::map<std::int32_t, Str>{{5, "first"}, {6, "second"}, {7, ""}}), rows);
}

TEST_F(HelpLinesTest, MissingTopicsAndLinesWithoutTheQuotePair) {
    G().ScreenRow = 5;
    Str missing3 = "ZZZ";
    HelpScreen(missing3);
    EXPECT_EQ((std::map<std::int32_t, Str>{{5, ""}, {6, ""}, {7, ""}}), rows);
    rows.clear();
    Str missing = "NOSUCHTOPIC";
    HelpScreen(missing);
    EXPECT_EQ(" NOSUCHTOPIC", rows[5]);
    rows.clear();
    Str plain = "PLAIN";
    HelpScreen(plain);
    EXPECT_EQ("XPLAIN whole", rows[5]);
    EXPECT_EQ("line", rows[6]);
    rows.clear();
    Str empty;
    HelpScreen(empty);
    EXPECT_EQ((std::map<std::int32_t, Str>{{5, ""}, {6, ""}, {7, ""}}), rows);
}

TEST_F(HelpLinesTest, PickerWithoutKeysOrTableAppendsNothing) {
    auto& g = G();
    g.FileDirectory = "ABC";
    Write("data/ABCDATAB.XYZ", "\"K1\",\"one\"\n");
    const std::string before = Read("data/ABCDATAB.XYZ");
    Str text = "\x1bXYZ";
    HelpScreen(text);  // no key can come: ends as on Esc
    EXPECT_EQ("", text);
    EXPECT_EQ(before, Read("data/ABCDATAB.XYZ"));
    Str missing = "\x1bQQQ";
    HelpScreen(missing);
    EXPECT_EQ("", missing);
    EXPECT_FALSE(Exists("data/ABCDATAB.QQQ"));
}

}  // namespace
}  // namespace zov::testing
