#include <memory>

#include "fixture.h"
#include "forward_db/data_source.h"
#include "pgsql/pg_server.h"

namespace {

using registry::Hive;
using storekeep::CConfig;
using storekeep::CMyDB;

TEST(SplitStatements, EachEndsAtTheDelimitersLineAndTheUnendedTailIsDropped) {
    struct Case {
        const char* script;
        std::vector<std::string> statements;
    } cases[] = {
        {"select 1 go\n", {"select 1 "}},
        {"select 1\ngo\nselect 2\ngo\n", {"select 1\n", "select 2\n"}},
        {"select 1\ngo x\ngo\n", {"select 1\ngo x\n"}},
        {"select 1\ngo\nselect 2", {"select 1\n"}},
        {"select 1\ngo", {}},
        {"go\n\n go\nselect 1\r\ngo\r\n", {"select 1\n"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storekeep::SplitStatements(c.script, "go"), c.statements) << c.script;
    }
}

// The store's database on SQLite through the SQLite ODBC driver, or on a private PostgreSQL
// server through psqlODBC.
class StoreDatabaseTest : public StoreFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        if (std::string(GetParam()) == "SQLite") {
            forward_db::DataSourceOptions options;
            options.name = "mtil_demo";
            ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/stores.db", options));
        } else {
            server_ = std::make_unique<pgsql::PgServer>();
            ASSERT_TRUE(server_->Start("mtil", "secret", "mtil_demo")) << server_->Error();
        }
        const std::string file = Write("acquirer.ini",
                                       "[@store@\\API\\DB]\nConnections=dword:5\n"
                                       "[@store@\\API\\MCT]\nAutoRecover=dword:0\n");
        ASSERT_EQ(storekeep::CreateStoreRegistry(file, "s1", "mtil_demo", "mtil", "secret", ""),
                  kStatusSuccess);
        ASSERT_TRUE(db_.Connect("mtil_demo", "mtil", "secret"));
    }
    void TearDown() override {
        db_.Close();
        server_.reset();
        StoreFixture::TearDown();
    }
    std::string Rows(const std::string& sql) {
        SQLHSTMT statement;
        SQLAllocHandle(SQL_HANDLE_STMT, db_.m_hdbc, &statement);
        std::string rows;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
            rows = "error";
        } else {
            char text[256];
            SQLLEN length;
            while (SQL_SUCCEEDED(SQLFetch(statement))) {
                SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length);
                rows += std::string(length == SQL_NULL_DATA ? "null" : text) + "\n";
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return rows;
    }
    std::unique_ptr<pgsql::PgServer> server_;
    CMyDB db_;
};

TEST_P(StoreDatabaseTest, InstallStagesTheScriptsMakesTheTablesAndSeedsTheStan) {
    ASSERT_EQ(storekeep::SetupStoreDatabase(&db_, "s1", 1), kStatusSuccess) << Log();
    std::ifstream staged(main_dir_ + "/stores/s1/SQLScripts/SQLSvr/install.sql");
    std::stringstream script;
    script << staged.rdbuf();
    EXPECT_NE(script.str().find("create table s1_tid"), std::string::npos);
    EXPECT_EQ(script.str().find("@store@"), std::string::npos);
    EXPECT_EQ(Rows("select nstan from s1_stan_num"), "0\n");

    ASSERT_TRUE(storekeep::InsertTerminalIds(&db_, "s1", "A", {"001", "002"}));
    EXPECT_EQ(Rows("select sztid from s1_tid order by sztid"), "001\n002\n");
    EXPECT_EQ(Rows("select szreserved from s1_tid where sztid = '001'"), "null\n");
    // An installed store installs again from scratch.
    ASSERT_EQ(storekeep::SetupStoreDatabase(&db_, "s1", 1), kStatusSuccess) << Log();
    EXPECT_EQ(Rows("select count(*) from s1_tid"), "0\n");
    ASSERT_TRUE(storekeep::InsertTerminalIds(&db_, "s1", "A", {"003"}));
    ASSERT_TRUE(storekeep::ClearStoreTables(&db_, "s1")) << Log();
    EXPECT_EQ(Rows("select count(*) from s1_tid"), "0\n");
    EXPECT_EQ(Rows("select nstan from s1_stan_num"), "0\n");

    ASSERT_EQ(storekeep::SetupStoreDatabase(&db_, "s1", -1), kStatusSuccess) << Log();
    EXPECT_FALSE(std::filesystem::exists(main_dir_ + "/stores/s1"));
    boxes_.clear();
    EXPECT_EQ(Rows("select count(*) from s1_stan_num"), "error");
    EXPECT_EQ(storekeep::SetupStoreDatabase(&db_, "s1", 0), kStatusInvalidArgument);
    for (const char* store : {"1abc", "a-b"}) {
        EXPECT_EQ(storekeep::SetupStoreDatabase(&db_, store, 1), kStatusInvalidArgument);
        EXPECT_EQ(storekeep::SeedStanNum(&db_, store), kStatusInvalidArgument);
    }
    EXPECT_EQ(Log().find("secret"), std::string::npos);
}

TEST_P(StoreDatabaseTest, TheRunnerStopsAtAFailingStatementOnlyWhenAsked) {
    const std::string script = Write("script.sql",
                                     "create table t1 (n integer)\ngo\n"
                                     "insert into missing values (1)\ngo\n"
                                     "insert into t1 values (1)\ngo\n"
                                     "insert into t1 values (2)\n");
    EXPECT_EQ(storekeep::RunScript(db_.m_hdbc, script, "go", true, true), 0x4101E);
    EXPECT_EQ(Rows("select count(*) from t1"), "0\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(Log().find("Unable to execute the SQL statement: insert into missing"), std::string::npos);
    // Without stopping, the table that exists and the one missing are passed over.
    EXPECT_EQ(storekeep::RunScript(db_.m_hdbc, script, "go", false, true), kStatusSuccess);
    EXPECT_EQ(Rows("select n from t1"), "1\n");
    EXPECT_EQ(storekeep::RunScript(db_.m_hdbc, folder_ + "/none.sql", "go", true, true), 0x4100A);
}

INSTANTIATE_TEST_SUITE_P(Dbms, StoreDatabaseTest, ::testing::Values("SQLite", "PostgreSQL"));

}  // namespace
