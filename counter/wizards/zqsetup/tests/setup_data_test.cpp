// The set file as the setup program writes and reads it.
#include <regex>

#include "setup_fixture.h"
#include "shared/scramble.h"

namespace zqsetup::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

TEST_F(SetupTest, WriteThenReadGivesEveryValueBackWithRecordOneScrambled) {
    // A distinct value in every field of every record.
    for (int r = 1; r <= kSetFileRecords; ++r) {
        auto& fields = data.records[static_cast<std::size_t>(r)].fields;
        ASSERT_FALSE(fields.empty()) << r;
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i].value = "R" + std::to_string(r) + "F" + std::to_string(i) + " x";
    }
    const std::string first = data.WriteSetFile();
    EXPECT_FALSE(data.modified);
    const std::string second = data.WriteSetFile();
    EXPECT_EQ(first, second);  // the encoder starts afresh in every write

    const auto lines = Lines(first);
    ASSERT_EQ(17u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("[0-9a-f]+")));
    EXPECT_NE(std::string::npos, first.find(lines[0] + "\r\n"));
    for (std::size_t at = first.find('\n'); at != std::string::npos; at = first.find('\n', at + 1))
        EXPECT_EQ('\r', first[at - 1]);
    std::string clear;
    zov::StrUnscrambleHex(clear, 0, lines[0]);
    EXPECT_EQ("\"R1F0 x\",\"R1F1 x\"", clear.substr(0, 17));
    EXPECT_EQ("\"R2F0 x\"", lines[1].substr(0, 8));

    SetupData back = Fresh();
    back.modified = true;
    back.ReadSetFile(first);
    EXPECT_FALSE(back.modified);
    for (int r = 1; r <= kSetFileRecords; ++r) {
        const auto& want = data.records[static_cast<std::size_t>(r)].fields;
        const auto& got = back.records[static_cast<std::size_t>(r)].fields;
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i].value, got[i].value);
    }
}

TEST_F(SetupTest, ReadingFillsShortLinesIgnoresSurplusAndRestoresTooShortValues) {
    // Record 1 field 11 (the credit processor) has minimum 1 and default "-"; record 2 field 2
    // has no minimum.
    std::string plain1 = "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"\"";
    std::string line1;
    std::int32_t key = 0;
    zov::StrScrambleHex(line1, key, plain1, zov::ScrambleDigits::kLower);
    std::string text = line1 + "\n\"CORNER SHOP\",\"1 HIGH ST\"\r\n";
    std::string surplus = "\"" + std::string("B") + "\"";
    for (int i = 0; i < 30; ++i) surplus += ",\"v" + std::to_string(i) + "\"";
    text += surplus + "\n";
    data.ReadSetFile(text);

    EXPECT_EQ("a", data.GetFieldText(1, 0));
    EXPECT_EQ("k", data.GetFieldText(1, 10));
    EXPECT_EQ("-", data.GetFieldText(1, 11));  // shorter than its minimum: the default
    EXPECT_EQ("-", data.GetFieldText(1, 12));  // past the line's values, then the default
    EXPECT_EQ("", data.GetFieldText(1, 14).value_or("absent"));
    EXPECT_EQ("CORNER SHOP", data.GetFieldText(2, 0));
    EXPECT_EQ("", data.GetFieldText(2, 2));
    EXPECT_EQ("B", data.GetFieldText(3, 0));
    EXPECT_EQ("v20", data.GetFieldText(3, 21));  // record 3 has 22 fields; the rest is ignored
    EXPECT_EQ("N", data.GetFieldText(2, 12));    // a missing line: empty, then the default
}

TEST_F(SetupTest, APlainFirstLineReadsAsTheEngineReadsIt) {
    data.ReadSetFile(ReadFile(ZOV_ENGINE_DATA_DIR "/VANDRELL.SET"));
    EXPECT_EQ("VI", data.GetFieldText(1, 0));
    EXPECT_EQ("V", data.GetFieldText(1, 11));
    EXPECT_EQ("VANDRELL DEMONSTRATION STORE", data.GetFieldText(2, 0));
}

TEST_F(SetupTest, FieldStoresCountFieldsAndReportChanges) {
    EXPECT_EQ(1, data.SetFieldNumber(2, 12, 5, true));
    EXPECT_EQ("Y", data.GetFieldText(2, 12));
    EXPECT_EQ(0, data.SetFieldNumber(2, 12, 7, true));  // still "Y": no change
    EXPECT_EQ(1, data.SetFieldNumber(2, 12, 0, true));
    EXPECT_EQ("N", data.GetFieldText(2, 12));
    EXPECT_EQ(1, data.SetFieldNumber(10, 7, 3, true));
    EXPECT_EQ("3", data.GetFieldText(10, 7));
    EXPECT_EQ(0, data.SetFieldText(2, 99, "x", true));
    EXPECT_FALSE(data.GetFieldText(2, 99).has_value());

    // Record 10 field 14 is hidden: counting visible fields, position 14 is field 15.
    data.modified = false;
    EXPECT_EQ(1, data.SetFieldText(10, 14, "5 20", false));
    EXPECT_TRUE(data.modified);
    EXPECT_EQ("5 20", data.GetFieldText(10, 15));

    struct Case {
        const char* value;
        int number;
        bool flag;
    } cases[] = {
        {"Y", 1, true}, {"N", 0, false}, {"42", 42, false}, {"Yes", 0, true}, {"", 0, false}};
    for (const auto& c : cases) {
        data.SetFieldText(2, 13, c.value, true);
        EXPECT_EQ(c.number, data.GetFieldNumber(2, 13)) << c.value;
        EXPECT_EQ(c.flag, data.GetFieldFlag(2, 13)) << c.value;
    }
}

TEST_F(SetupTest, AQuoteOrLineEndInAValueCannotShiftTheFields) {
    data.SetFieldText(2, 0, "JOE\"S\r\nDINER", true);
    data.SetFieldText(1, 11, "V", true);
    data.SetFieldText(10, 1, "AT\"X\"~ATDT", true);
    SetupData back = Fresh();
    back.ReadSetFile(data.WriteSetFile());
    EXPECT_EQ("JOE''SDINER", back.GetFieldText(2, 0));
    EXPECT_EQ(data.GetFieldText(2, 10), back.GetFieldText(2, 10));
    EXPECT_EQ("V", back.GetFieldText(1, 11));
    EXPECT_EQ("AT''X''~ATDT", back.GetFieldText(10, 1));
}

TEST_F(SetupTest, TheReportPrinterOverrideIsWrittenIntoRecordTen) {
    const std::string printer = "LPT2";
    const auto lines = Lines(data.WriteSetFile(&printer));
    EXPECT_EQ("LPT2", data.GetFieldText(10, 4));
    const auto record10 = SplitQuotedLine(lines[9]);
    ASSERT_LT(4u, record10.size());
    EXPECT_EQ("LPT2", record10[4]);
}

}  // namespace
}  // namespace zqsetup::testing
