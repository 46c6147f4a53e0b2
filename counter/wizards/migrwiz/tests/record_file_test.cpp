// The upgrade's record files: reading, writing and installment conversion.
#include "record_file.h"

#include "migr_fixture.h"

namespace migrwiz::testing {
namespace {

TEST_F(MigrTest, LinesSplitIntoQuotedFieldsAndTheFirstSetFileLineStaysWhole) {
    const std::string longField(100, 'x');
    const std::string text = "8c1b3d0f4e\r\n\"a\",\"\",\"c\"\n\"" + longField + "\",\"y\"\n";
    WriteFile(dir / "A.SET", text);
    CMigrationSetFile f;
    ASSERT_TRUE(f.Load((dir / "A.SET").string()));
    ASSERT_EQ(3u, f.Records().size());
    EXPECT_EQ(std::vector<std::string>{"8c1b3d0f4e"}, f.Records()[0]);
    EXPECT_EQ((std::vector<std::string>{"a", "", "c"}), f.Records()[1]);
    EXPECT_EQ((std::vector<std::string>{longField, "y"}), f.Records()[2]);
    EXPECT_EQ("", f.GetField(2, 2));
    EXPECT_FALSE(f.GetField(2, 4));
    EXPECT_FALSE(f.SetField(9, 1, "x"));
    EXPECT_TRUE(f.SetField(2, 1, "a"));
    EXPECT_FALSE(f.Changed());  // the same text
    ASSERT_EQ(0, f.Write((dir / "B.SET").string()));
    const std::string back = ReadFile(dir / "B.SET");
    EXPECT_EQ(0u, back.find("8c1b3d0f4e\r\n\"a\",\"\",\"c\"\r\n"));
    EXPECT_EQ(-1, f.Write((dir / "missing" / "C.SET").string()));
}

TEST(InstallmentConversion, DosRecordsTakeTheCurrentLayout) {
    const CRecordFile::Record old = {"1",  "AMT", "ACCT", "4",   "9905^JOHN SMITH   ^rest",
                                     "F6", "F7",  "F8",   "999", "01-02-99",
                                     "11", "",    "",     "F14"};
    const auto r = CInstallmentFile::ConvertDos(old);
    ASSERT_EQ(15u, r.size());
    const std::vector<std::string> want = {
        "AMT", "ACCT",  "4",          "05/99",    "F6",
        "F7",  "F8",    "-1",         "01/02/99", "11",
        "0",   "0/0/0", "JOHN SMITH", "F14",      "%^JOHN SMITH   ^rest"};
    EXPECT_EQ(want, r);

    // A short old field 5 leaves fields 4, 13 and 15 empty in their places.
    CRecordFile::Record shortDate = old;
    shortDate[4] = "99";
    const auto s = CInstallmentFile::ConvertDos(shortDate);
    ASSERT_EQ(14u, s.size());
    EXPECT_EQ("", s[3]);
    EXPECT_EQ("", s[12]);
    // Exactly four characters: no "%" field.
    shortDate[4] = "9905";
    EXPECT_EQ("", CInstallmentFile::ConvertDos(shortDate)[14]);

    CRecordFile::Record fourteen;
    for (int i = 1; i <= 14; ++i) fourteen.push_back("o" + std::to_string(i));
    const auto w = CInstallmentFile::ConvertOldWindows(fourteen);
    ASSERT_EQ(15u, w.size());
    EXPECT_EQ("o13", w[12]);
    EXPECT_EQ("", w[13]);
    EXPECT_EQ("o14", w[14]);
}

TEST_F(MigrTest, InstallmentFilesAreRecognisedByExtensionAndFieldCount) {
    auto line = [](int n) {
        std::string l;
        for (int i = 0; i < n; ++i) l += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
        return l + "\r\n";
    };
    struct Case {
        const char* name;
        int fields;
        CInstallmentFile::Kind kind;
    } cases[] = {{"a.IIN", 14, CInstallmentFile::Kind::kDos},
                 {"b.ins", 14, CInstallmentFile::Kind::kOldWindows},
                 {"c.INS", 15, CInstallmentFile::Kind::kCurrent},
                 {"d.ins", 9, CInstallmentFile::Kind::kUnrecognised},
                 {"e.txt", 15, CInstallmentFile::Kind::kUnrecognised}};
    for (const auto& c : cases) {
        WriteFile(dir / c.name, line(c.fields) + line(c.fields));
        CInstallmentFile f;
        f.Load((dir / c.name).string());
        EXPECT_EQ(c.kind, f.GetKind()) << c.name;
        EXPECT_EQ(2u, f.Convert().size()) << c.name;
    }
}

}  // namespace
}  // namespace migrwiz::testing
