// Help lines and the table picker, observed through the lines handed to the screen.
#include "entry/help_lines.h"

#include <algorithm>
#include <map>
#include <vector>

#include "files_test_support.h"
#include "record/screen_frame.h"
#include "runtime/numbered_files.h"

namespace zov::testing {
namespace {

struct HelpLinesTest : FilesTest {
    std::map<std::int32_t, Str> rows;
    void SetUp() override {
        FilesTest::SetUp();
        SetEntryScreenRecorder([this](const Str& t, std::int32_t r, std::int32_t) { rows[r] = t; });
        Write("HELP.HLP",
              "\"CMx\",\"a|b|c\"\n"
              "\"LONGTOPIC\",\"first|second\"\n"
              "XPLAIN whole|line\n"
              "\"LASTTOPIC\",\"no line end\"");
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
    Str last = "LASTTOPIC";  // the file's last line, without a line end
    HelpScreen(last);
    EXPECT_EQ("no line end", rows[5]);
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

TEST_F(HelpLinesTest, PickerTakesALetteredEntryOrAddsOne) {
    auto& g = G();
    g.FileDirectory = "ABC";
    SetMessage(830, "PICK");
    SetMessage(838, "ADD");
    const std::string lines =
        "\"K1\",\"one\",\"uno\"\n"
        "\"K2\",\"two\",\"\",\"dos\"\n"
        "\"K3\",\"three\",\"tres\"";
    const struct {
        const char* keys;
        bool lastLineEnd;
        const char* text;
        const char* appended;  // start of the line added to the table, "" for none
    } cases[] = {
        {"B", true, "K2\r\rdos\r", ""},
        {"C", false, "K3\rtres\r", ""},
        {"P", true, "", ""},  // a letter beyond the list (rows A to O) changes nothing
        {"0new\rcode one\r", true, "NEW\r", "\"NEW\",\"CODE ONE\",\"\","},
    };
    for (const auto& c : cases) {
        const std::string table = lines + (c.lastLineEnd ? "\n" : "");
        Write("data/ABCDATAB.XYZ", table);
        std::vector<Str> shown;
        SetEntryScreenRecorder(
            [&shown](const Str& t, std::int32_t, std::int32_t) { shown.push_back(t); });
        KeyScript(c.keys, false);
        Str text = "\x1bXYZ";
        HelpScreen(text);
        EXPECT_EQ(c.text, text) << c.keys;
        const std::string after = Read("data/ABCDATAB.XYZ");
        EXPECT_EQ(table + c.appended, after.substr(0, table.size() + Str(c.appended).size()))
            << c.keys;
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "PICK")) << c.keys;
        if (Str(c.appended).empty()) {
            EXPECT_EQ(table, after) << c.keys;
            continue;
        }
        // The prompt of each adding state: the code, then the fields.
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "ADD 1"));
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "ADD 2"));
    }
}

struct ListViewerTest : HelpLinesTest {
    void SetUp() override {
        HelpLinesTest::SetUp();
        SetMessage(518, "LST");
        Write("VANDRELL.LST",
              "alpha one\n"
              "beta two\n"
              "gamma alpha\n" +
                  std::string(40, 'x') + " " + std::string(30, 'y') + "\n" + std::string(70, 'z') +
                  "\nomega");  // the last line has no line end
    }
    // Keys come from a script of these bytes; its end is an endless stream of Esc.
    void Script(const std::string& bytes) { KeyScript(bytes, false); }
    static Str Row(const Str& text) { return text + Str(56 - text.size(), ' '); }
};

TEST_F(ListViewerTest, WithoutKeysOrWhenBarredItEndsAtOnce) {
    const std::string before = Read("VANDRELL.LST");
    G().ScreenRow = 7;
    Str text = "\x1c";
    HelpScreen(text);
    EXPECT_EQ("", text);
    EXPECT_EQ(7, G().ScreenRow);
    rows.clear();
    G().OptionsField6Mode = 4;
    Str barred = "\x1c";
    HelpScreen(barred);
    EXPECT_EQ("\x1c", barred);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(before, Read("VANDRELL.LST"));  // nothing is appended on leaving
}

TEST_F(ListViewerTest, PagesLinesAndBreaksLongOnes) {
    G().ScreenRow = 7;
    Str text = "\x1c";
    HelpScreen(text);
    std::int32_t first = 0;
    for (const auto& [row, line] : rows) {
        if (line == Row("alpha one")) first = row;
    }
    EXPECT_EQ(3, first);  // one row above the header's row, no heading
    EXPECT_EQ(Row("beta two"), rows[first + 1]);
    EXPECT_EQ(Row("gamma alpha"), rows[first + 2]);
    // Broken before the last blank among columns 30 to 55.
    EXPECT_EQ(Row(std::string(40, 'x')), rows[first + 3]);
    EXPECT_EQ(Row("    " + std::string(30, 'y')), rows[first + 4]);
    // No blank there: broken after 28 characters, the rest after three blanks.
    EXPECT_EQ(Row(std::string(28, 'z')), rows[first + 5]);
    EXPECT_EQ(Row("   " + std::string(42, 'z')), rows[first + 6]);
    EXPECT_EQ(Row("omega"), rows[first + 7]);
    EXPECT_EQ("", rows[first + 8]);
    EXPECT_EQ("", rows[19]);
    EXPECT_EQ(7, G().ScreenRow);
}

TEST_F(ListViewerTest, SearchTextOfTheCallerAndTypedAtThePrompt) {
    std::vector<Str> shown;
    SetEntryScreenRecorder(
        [&shown](const Str& t, std::int32_t, std::int32_t) { shown.push_back(t); });
    auto count = [&shown](const Str& row) { return std::count(shown.begin(), shown.end(), row); };
    G().ScreenRow = 5;
    // The caller's text after the selecting character, upper-cased and trimmed, is the search.
    Str text = "\x1cGamma ";
    // The first page reached the end of the file, so the next key starts the reading again.
    Script("BETa\rx\b\r");
    HelpScreen(text);
    EXPECT_EQ("", text);  // the script's end comes as Esc
    // Each page starts at the next line holding the search and goes on with every later line:
    // from "gamma alpha" ("GAMMA"), from "beta two" ("BETA" typed), then, after "x" typed and
    // erased, nothing typed: from the top.
    EXPECT_EQ(3, count(Row("gamma alpha")));
    EXPECT_EQ(3, count(Row(std::string(40, 'x'))));
    EXPECT_EQ(2, count(Row("beta two")));
    EXPECT_EQ(1, count(Row("alpha one")));
    EXPECT_EQ(5, G().ScreenRow);
}

}  // namespace
}  // namespace zov::testing
