// Configured names to paths, and the small configuration readers beside them.
#include "files_test_support.h"
#include "record/file_names.h"

namespace zov::testing {
namespace {

struct FileNamesTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.ProgramDirectory = "/prog/";
        g.DataDirectory = "/data/";
        g.StationRequestDirectory = "/req/";
        g.SetBaseName = "SHOP.";
        g.SetBasePath = "/prog/SHOP.";
        SetMessage(400, "DAT");
        SetMessage(515, "CMP");
        SetMessage(320, "");
    }
};

TEST_F(FileNamesTest, NamesResolveByMessageNumberAndDirectoryKind) {
    struct Case {
        const char* name;
        std::int32_t directoryFlag, kind;
        const char* expected;
    } cases[] = {
        {"X.TXT", 0, kDirProgram, "/prog/X.TXT"},
        {"X.TXT", 0, kDirData, "/data/X.TXT"},
        {"X.TXT", 0, kDirStationRequests, "/req/X.TXT"},
        {"X.TXT", 0, 7, "/data/X.TXT"},
        {"400.DAT", 0, kDirData, "/data/SHOP.DAT"},  // only the leading digits count
        {"515", 0, kDirData, "/data/SHOP.CMP"},
        {"-515", 0, kDirData, "/prog/SHOP.CMP"},
        {"320", 0, kDirData, "/data/"},  // an empty text: the directory itself
        {"300", 0, kDirData, "/data/300"},
        {"1000", 0, kDirData, "/data/1000"},
        {"-2147483648", 0, kDirData, "/data/-2147483648"},  // no 32-bit magnitude: no number
        {"-99999999999", 0, kDirData, "/data/-99999999999"},
        {"401", 0, kDirData, "/data/SHOP.msg# 401"},
        {"C:X.TXT", 0, kDirData, "C:X.TXT"},
        {"LPT1:", 0, kDirProgram, "LPT1:"},
        {"/tmp/x.txt", 0, kDirData, "/tmp/x.txt"},
        {"REQ", -1, kDirProgram, "/prog/REQ/"},
        {"REQ/", -1, kDirProgram, "/prog/REQ/"},
        {"", 0, kDirData, "/data/"},
    };
    for (const auto& c : cases) {
        Str name = c.name;
        ExpandMessageText(name, c.directoryFlag, c.kind);
        EXPECT_EQ(c.expected, name) << c.name << " kind " << c.kind;
    }
}

TEST_F(FileNamesTest, DriveLetterSystemsLendTheDriveToRootedNames) {
    auto& g = G();
    g.PathSeparator = "\\";
    g.DataDirectory = "D:\\SHOP\\";
    Str name = "\\TMP\\X.TXT";
    g.SystemKind = -2;
    ExpandMessageText(name, 0, kDirData);
    EXPECT_EQ("D:\\TMP\\X.TXT", name);
    name = "\\TMP\\X.TXT";
    g.SystemKind = 0;
    ExpandMessageText(name, 0, kDirData);
    EXPECT_EQ("\\TMP\\X.TXT", name);
    name = "REQ";
    g.ProgramDirectory = "D:\\SHOP\\";
    ExpandMessageText(name, -1, kDirProgram);
    EXPECT_EQ("D:\\SHOP\\REQ\\", name);
}

TEST_F(FileNamesTest, HotKeysReadAsPositionOrAsNumbers) {
    SetMessage(315, "~1234567890-=~~QWERTYUIOP[]~~ASDFGHJKL;'`~\\ZXCVBNM,./~*~ ~");
    struct Case {
        const char* text;
        std::int32_t key, shift;
    } cases[] = {
        {"05908", 59, 8}, {"", 0, 0},    {"1", 120, 8},  {"=", 131, 8},
        {"Q", 16, 8},     {"#", 118, 8}, {"12", 12, 12},
    };
    for (const auto& c : cases) {
        std::int32_t key = -7, shift = -7;
        HotKeyParse(c.text, key, shift);
        EXPECT_EQ(c.key, key) << c.text;
        EXPECT_EQ(c.shift, shift) << c.text;
    }
}

TEST_F(FileNamesTest, AmountFieldsTakeDisplayFormAndZeroAmountsGoBlank) {
    auto& g = G();
    g.FormatSettings[31] = ".,";
    auto reset = [&g] {
        g.FieldValueArray[2] = "12.34";
        g.FieldValueArray[5] = "0.00";
        g.FieldValueArray[18] = "9.99";
    };
    g.AmountFieldIndex = 2;
    g.SecondAmountFieldIndex = 2;  // listed twice, converted once
    g.ThirdAmountFieldIndex = 5;
    reset();
    g.WorkString = "SA";
    AmountFieldsDisplay();
    EXPECT_EQ("12,34", g.FieldValueArray[2]);
    EXPECT_EQ("", g.FieldValueArray[5]);

    reset();
    g.WorkString = "CT";
    AmountFieldsDisplay();
    EXPECT_EQ("0,00", g.FieldValueArray[5]);

    reset();
    g.WorkString = "SA";
    g.SwitchGPos = 2;
    g.ThirdAmountFieldIndex = 18;  // beyond field 17: left alone
    AmountFieldsDisplay();
    EXPECT_EQ("0.00", g.FieldValueArray[5]);
    EXPECT_EQ("9.99", g.FieldValueArray[18]);
}

TEST_F(FileNamesTest, FieldValIntReadsTheLeadingNumber) {
    G().FieldValueArray[3] = " 42abc";
    G().FieldValueArray[26] = "-7";
    EXPECT_EQ(42, FieldValInt(3));
    EXPECT_EQ(-7, FieldValInt(26));
    EXPECT_EQ(0, FieldValInt(27));
}

}  // namespace
}  // namespace zov::testing
