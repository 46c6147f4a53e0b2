#include "db/database_connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "db/log_values.h"
#include "forward_db/data_source.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::SqlValue;

struct DatabaseConnection : ::testing::Test {
    fs::path dir;
    std::string file;
    fwd::CDatabaseConnection db;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-db-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        file = (dir / "tessaro.db").string();
        ASSERT_TRUE(forward_db::WriteDataSource(dir.string(), file));
    }
    void TearDown() override {
        db.Disconnect();
        win32::clock::use_real();
        fs::remove_all(dir);
    }
    int Run(const std::string& sql, const std::vector<SqlValue>& values = {}) {
        auto st = db.AllocStatement();
        const int r = st->Execute(sql, values);
        db.FreeStatement(std::move(st));
        return r;
    }
};

TEST_F(DatabaseConnection, ValuesAreBoundAndReadBackAsText) {
    ASSERT_EQ(0, db.Connect("TessaroDB", "tessaro", "wendaro"));
    ASSERT_EQ(0, Run("create table T (A varchar(40), B decimal(12,2), C varchar(4), D timestamp)"));
    // A quote or a statement inside a value stays a value.
    ASSERT_EQ(0, Run("insert into T values (?, ?, ?, ?)",
                     {SqlValue::Text("O'Brien'); drop table T; --"), fwd::AmountValue("1234"),
                      SqlValue::Null(), fwd::RecordTimestamp("051231", "235959")}));
    auto st = db.AllocStatement();
    ASSERT_EQ(0, st->Execute("select A, B, C, D, ' ' from T"));
    ASSERT_EQ(0, st->Fetch());
    const char* expected[] = {"O'Brien'); drop table T; --", "12.34", "", "2005-12-31 23:59:59",
                              ""};
    for (int column = 1; column <= 5; ++column) {
        std::string text = "x";
        EXPECT_TRUE(fwd::SqlSucceeded(st->GetText(text, column))) << column;
        EXPECT_EQ(expected[column - 1], text) << column;
    }
    EXPECT_EQ(fwd::kSqlNoData, st->Fetch());

    std::string state, message;
    std::int32_t native = 0;
    EXPECT_EQ(fwd::kSqlError, st->Execute("select * from NoSuchTable"));
    EXPECT_EQ(0, st->GetError(state, native, message));
    EXPECT_NE(std::string::npos, message.find("NoSuchTable")) << message;
    db.FreeStatement(std::move(st));

    std::string sources;
    EXPECT_TRUE(db.ListDataSources(sources));
    EXPECT_NE(std::string::npos, sources.find("TessaroDB;")) << sources;

    // A link the driver reports lost is given up as a time-out is.
    db.MarkDead();
    EXPECT_EQ(fwd::kSqlNotConnected, Run("select 1"));
    ASSERT_EQ(0, db.Connect("TessaroDB", "tessaro", "wendaro"));
    EXPECT_EQ(0, Run("select 1"));

    fwd::CDatabaseConnection other;
    EXPECT_EQ(fwd::kSqlError, other.Connect("NoSuchSource", "tessaro", "wendaro"));
    EXPECT_EQ(0, other.GetConnectionError(state, native, message));
    EXPECT_EQ("IM002", state);
    EXPECT_FALSE(other.AllocStatement()->HasHandle());
}

// Another connection holds the write lock while the driver waits far longer than 60 s for it.
TEST_F(DatabaseConnection, AHungStatementIsGivenUpAfterSixtySecondsAndTheConnectionIsDead) {
    ASSERT_EQ(0, db.Connect("TessaroDB", "tessaro", "wendaro"));
    ASSERT_EQ(0, Run("create table T (A varchar(4))"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr));

    win32::clock::use_manual({2026, 12, 29, 10, 0, 0, 2});
    const std::int64_t start = win32::clock::elapsed_ms();
    EXPECT_EQ(fwd::kSqlNotConnected, Run("insert into T values ('a')"));
    EXPECT_GE(win32::clock::elapsed_ms() - start, fwd::kStatementLimitMs);
    EXPECT_TRUE(db.IsDead());
    // Every later call is refused at once.
    const std::int64_t refused_at = win32::clock::elapsed_ms();
    auto st = db.AllocStatement();
    EXPECT_FALSE(st->HasHandle());
    EXPECT_EQ(fwd::kSqlNotConnected, st->Execute("select 1"));
    EXPECT_EQ(fwd::kSqlNotConnected, st->Fetch());
    std::string state, message;
    std::int32_t native = 7;
    EXPECT_EQ(fwd::kSqlNotConnected, st->GetError(state, native, message));
    EXPECT_EQ("     ", state);
    EXPECT_EQ("Not Connected to Database", message);
    EXPECT_EQ(refused_at, win32::clock::elapsed_ms());
    db.FreeStatement(std::move(st));

    sqlite3_exec(holder, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // A new Connect starts anew.
    ASSERT_EQ(0, db.Connect("TessaroDB", "tessaro", "wendaro"));
    EXPECT_FALSE(db.IsDead());
    EXPECT_EQ(0, Run("insert into T values ('b')"));
}

}  // namespace
