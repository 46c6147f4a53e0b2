// Prepared entry lines: choosing the Ctrl-X file and taking lines for Ctrl-Y and Ctrl-X.
#include "entry/prepared_entry.h"

#include <string>

#include "files_test_support.h"

namespace zov::testing {
namespace {

struct PreparedEntryTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(1, "YES");
        SetMessage(474, "NO PREPARED ENTRY FILE");
        SetMessage(475, "NO TEST LINES");
        SetMessage(491, "PREP");
    }
    static std::string Take(char key) {
        Str text, k(1, key);
        TestEntryLine(text, k);
        return text;
    }
    static std::string Choose(const std::string& name) {
        Str text = "~" + name, key;
        TestEntryLine(text, key);
        return text;
    }
};

TEST_F(PreparedEntryTest, FixedFileLinesGoRoundAndRound) {
    Write("PREP.LIC", "first line\r\nsecond line\r\n");
    EXPECT_EQ("first line", Take(kKeyPreparedFixed));
    EXPECT_EQ("second line", Take(kKeyPreparedFixed));
    EXPECT_EQ("first line", Take(kKeyPreparedFixed));
    EXPECT_EQ(1, FileFreeNumber());
}

TEST_F(PreparedEntryTest, FileWithoutALastLineEnd) {
    Write("PREP.LIC", "one\ntwo");
    EXPECT_EQ("one", Take(kKeyPreparedFixed));
    EXPECT_EQ("two", Take(kKeyPreparedFixed));
    EXPECT_EQ("one", Take(kKeyPreparedFixed));
}

TEST_F(PreparedEntryTest, NoFileGivesTheMessageOfTheKey) {
    EXPECT_EQ("NO TEST LINES", Take(kKeyPreparedFixed));
    EXPECT_EQ("NO PREPARED ENTRY FILE", Take(kKeyPreparedChosen));
    Write("PREP.LIC", "");
    EXPECT_EQ("NO TEST LINES", Take(kKeyPreparedFixed));
}

TEST_F(PreparedEntryTest, ChoosingTriesTheNameThenXXThenDEM) {
    const struct {
        const char* present;  // relative to the root; "" for none
        const char* tried;
        const char* chosen;
    } cases[] = {
        {"PREPSALES", "SALES", "PREPSALES"},
        {"data/PREPSALES", "SALES", "data/PREPSALES"},
        {"PREPSAXX", "SAXX", "PREPSAXX"},
        {"data/PREPSA.DEM", "SA.DEM", "data/PREPSA.DEM"},
        {"", "SA.DEM", ""},
    };
    for (const auto& c : cases) {
        if (*c.present) Write(c.present, "\"C1\",\"\",\"4111111111111111\",\"1299\"\n");
        EXPECT_EQ(c.tried, Choose("SALES")) << c.present;
        EXPECT_EQ(*c.chosen ? root + c.chosen : std::string(), G().PreparedEntryFile) << c.present;
        if (*c.present) std::filesystem::remove(root + c.present);
    }
    // Nothing chosen: Ctrl-X has no line.
    EXPECT_EQ("NO PREPARED ENTRY FILE", Take(kKeyPreparedChosen));
}

TEST_F(PreparedEntryTest, DataDirectoryComesFirst) {
    Write("PREPSALES", "program\n");
    Write("data/PREPSALES", "data\n");
    Choose("SALES");
    EXPECT_EQ("data", Take(kKeyPreparedChosen));
}

TEST_F(PreparedEntryTest, ChosenFileLinesAndTheCounterItShares) {
    Write("PREPSALES", "a\nb\nc\n");
    Choose("SALES");
    EXPECT_EQ("a", Take(kKeyPreparedChosen));
    EXPECT_EQ("b", Take(kKeyPreparedChosen));
    // Choosing another file leaves the count where it is.
    Write("PREPOTHER", "1\n2\n3\n4\n");
    Choose("OTHER");
    EXPECT_EQ("3", Take(kKeyPreparedChosen));
    EXPECT_EQ("4", Take(kKeyPreparedChosen));
    EXPECT_EQ("1", Take(kKeyPreparedChosen));
}

TEST_F(PreparedEntryTest, CounterBeyondTheEndStartsAgain) {
    Write("PREPSALES", "a\nb\nc\n");
    Choose("SALES");
    Take(kKeyPreparedChosen);
    Take(kKeyPreparedChosen);
    Write("PREPSALES", "x\n");  // the file became shorter
    EXPECT_EQ("NO PREPARED ENTRY FILE", Take(kKeyPreparedChosen));
    EXPECT_EQ("x", Take(kKeyPreparedChosen));
}

}  // namespace
}  // namespace zov::testing
