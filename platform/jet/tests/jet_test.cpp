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

namespace jet {
namespace {

std::string Names(Dynaset& set) {
    std::string names, v;
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
        if (set.GetText(0, v)) names += v + ",";
    return names;
}

TEST_F(JetTest, DynasetSortsFiltersByABoundValueAndWritesThrough) {
    const std::string path = (dir / "d.mdb").string();
    std::string error;
    ASSERT_TRUE(Database::Build(path,
                                "CREATE TABLE T (Name TEXT COLLATE NOCASE, Code TEXT);"
                                "CREATE INDEX TName ON T (Name);"
                                "INSERT INTO T VALUES ('pear', '1'), ('Apple', '2'),"
                                " ('fig', '3'), ('apple', '4');",
                                &error))
        << error;
    auto db = Database::Open(path, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_FALSE(Dynaset(*db, "T", {"Name", "Missing"}).Open());
    EXPECT_FALSE(Dynaset(*db, "None", {"Name"}).Open());
    Dynaset set(*db, "T", {"Name", "Code"});
    set.SetSort("Name");
    ASSERT_TRUE(set.Open(&error)) << error;
    // Equal keys (here equal but for case) keep their insertion order.
    EXPECT_EQ("Apple,apple,fig,pear,", Names(set));

    // Moves by n from the current row, stopping at either end.
    std::string v;
    set.MoveFirst();
    set.Move(3);
    ASSERT_TRUE(set.GetText(1, v));
    EXPECT_EQ("1", v);
    set.Move(-2);
    ASSERT_TRUE(set.GetText(0, v));
    EXPECT_EQ("apple", v);
    set.Move(10);
    EXPECT_TRUE(set.IsEOF());
    EXPECT_FALSE(set.GetText(0, v));
    set.Move(-10);
    EXPECT_TRUE(set.IsBOF());

    // A filter value is bound: a quote in it is part of the value.
    ASSERT_TRUE(set.AddNew({"O'Brien's \" Tape", "5"}));
    set.SetFilter("Name", "O'Brien's \" Tape");
    ASSERT_TRUE(set.Requery());
    EXPECT_EQ("O'Brien's \" Tape,", Names(set));
    set.SetFilter("Name", "x' OR '1'='1");
    ASSERT_TRUE(set.Requery());
    EXPECT_TRUE(set.IsEOF());
    set.ClearFilter();
    ASSERT_TRUE(set.Requery());
    EXPECT_EQ("Apple,apple,fig,O'Brien's \" Tape,pear,", Names(set));

    // Edit and delete act on the current row; the row set keeps its places until a requery.
    set.MoveFirst();
    set.Move(2);
    ASSERT_TRUE(set.Edit({"zucchini", "9"}));
    ASSERT_TRUE(set.GetText(0, v));
    EXPECT_EQ("zucchini", v);
    set.MoveFirst();
    ASSERT_TRUE(set.Delete());
    EXPECT_FALSE(set.GetText(0, v));
    EXPECT_FALSE(set.Edit({"x"}));
    set.MoveNext();
    ASSERT_TRUE(set.GetText(0, v));
    EXPECT_EQ("apple", v);
    ASSERT_TRUE(set.Requery());
    EXPECT_EQ("apple,O'Brien's \" Tape,pear,zucchini,", Names(set));
    // Another connection sees the changes at once.
    auto other = Database::Open(path);
    Dynaset seen(*other, "T", {"Code"});
    seen.SetSort("Code");
    ASSERT_TRUE(seen.Open());
    EXPECT_EQ("1,4,5,9,", Names(seen));
}

TEST_F(JetTest, DynasetOnAnEmptyTableIsAtBothEnds) {
    const std::string path = (dir / "e.mdb").string();
    ASSERT_TRUE(Database::Build(path, "CREATE TABLE T (Name TEXT);", nullptr));
    auto db = Database::Open(path);
    Dynaset set(*db, "T", {"Name"});
    ASSERT_TRUE(set.Open());
    EXPECT_TRUE(set.IsEOF());
    std::string v;
    EXPECT_FALSE(set.GetText(0, v));
    // Without a sort column the rows come in insertion order.
    ASSERT_TRUE(set.AddNew({"b"}));
    ASSERT_TRUE(set.AddNew({"a"}));
    ASSERT_TRUE(set.Requery());
    EXPECT_EQ("b,a,", Names(set));
}

}  // namespace
}  // namespace jet
