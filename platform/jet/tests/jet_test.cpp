#include "jet/jet.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace jet {
namespace {

namespace fs = std::filesystem;

struct JetTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-jet-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(JetTest, SeekWalksInIndexOrderFromTheKeyToTheEnd) {
    const std::string path = (dir / "t.mdb").string();
    std::string error;
    ASSERT_TRUE(Database::Build(path,
                                "CREATE TABLE T (A INTEGER, B INTEGER, Name TEXT);"
                                "CREATE INDEX TIndex ON T (A, B);"
                                "INSERT INTO T VALUES (2, 1, 'x'), (1, 2, 'b'), (1, 1, 'a'),"
                                " (3, 0, 'y'), (1, 2, 'c');",
                                &error))
        << error;
    EXPECT_FALSE(fs::exists(path + ".new"));
    auto db = Database::Open(path, &error);
    ASSERT_TRUE(db) << error;
    TableRecordset rs(*db, "T");
    EXPECT_FALSE(TableRecordset(*db, "Missing").Open());
    ASSERT_TRUE(rs.Open());
    EXPECT_FALSE(rs.SetCurrentIndex("NoSuchIndex"));
    ASSERT_TRUE(rs.SetCurrentIndex("TIndex"));

    ASSERT_TRUE(rs.Seek({1, 2}));
    std::string names;
    for (; !rs.IsEOF(); rs.MoveNext()) names += rs.GetText("name");
    EXPECT_EQ("bcxy", names);
    EXPECT_TRUE(rs.Seek({3}));
    EXPECT_EQ(0, rs.GetInt("B"));
    // No equal key: not found, even though later rows exist.
    EXPECT_FALSE(rs.Seek({1, 3}));
    EXPECT_FALSE(rs.Seek({4}));
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_FALSE(Database::Open((dir / "none.mdb").string()));
    EXPECT_FALSE(Database::Build(path, "NOT SQL", &error));
    EXPECT_TRUE(Database::Open(path)->HasTable("T"));
}

TEST(JetTableWriter, QuotesNamesBindsValuesAndTypesColumns) {
    const fs::path dir = fs::temp_directory_path() / ("zov-jet-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "t.db").string();
    {
        auto db = Database::Create(path);
        ASSERT_TRUE(db);
        EXPECT_FALSE(Database::Create(path));  // never over an existing file
        TableWriter table(*db);
        using T = TableWriter::ColumnType;
        ASSERT_TRUE(table.Create("VANDRELL",
                                 {{"A B(1)", T::kInteger}, {"x\"y", T::kReal}, {"t", T::kText}}));
        ASSERT_TRUE(table.AddRow({"12", "1.5", "'); DROP TABLE VANDRELL; --"}));
        ASSERT_TRUE(table.Commit());
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db->handle(),
                                                "SELECT typeof(\"A B(1)\"), typeof(\"x\"\"y\"), t "
                                                "FROM VANDRELL",
                                                -1, &q, nullptr));
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(q));
        EXPECT_STREQ("integer", reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        EXPECT_STREQ("real", reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        EXPECT_STREQ("'); DROP TABLE VANDRELL; --",
                     reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
        sqlite3_finalize(q);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace jet
