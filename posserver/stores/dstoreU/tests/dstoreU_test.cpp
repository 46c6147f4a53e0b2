#include "dstoreU/dstoreU.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "forward_db/data_source.h"
#include "protect/protect.h"
#include "registry/registry.h"

namespace {

using registry::Hive;

const std::string kStores = std::string(kProductKey) + "\\Stores";

class PoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dstore-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        registry::set_root(folder_ + "/registry");
        protect::set_key_file(folder_ + "/machine.key");
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events.log").c_str(), 1);
        forward_db::DataSourceOptions options;
        options.name = "mtil_demo";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/stores.db", options));
    }
    void TearDown() override {
        DBShutDown();
        ::unsetenv("ZOV_EVENTLOG_FILE");
        protect::set_key_file("");
        registry::set_root("");
        std::filesystem::remove_all(folder_);
    }
    // A store with its data source settings and `rows` terminal rows.
    void AddStore(const std::string& store, int connections, int rows, int active = 1) {
        const std::string key = kStores + "\\" + store;
        registry::write_integer(Hive::LocalMachine, key, "Active", active);
        registry::write_integer(Hive::LocalMachine, key + "\\API\\MCT", "AutoRecover", 0);
        registry::write_string(Hive::LocalMachine, key + "\\API\\DB", "DSN", "mtil_demo");
        registry::write_string(Hive::LocalMachine, key + "\\API\\DB", "UID", "admin");
        registry::write_string(Hive::LocalMachine, key + "\\API\\DB", "PWD",
                               *protect::SealText("secret"));
        registry::write_string(Hive::LocalMachine, key + "\\API\\DB", "DB", "");
        registry::write_integer(Hive::LocalMachine, key + "\\API\\DB", "Connections", connections);
        Exec("create table " + store + "_tid (sztid varchar(20), szacquirer varchar(20))");
        for (int i = 0; i < rows; ++i) {
            Exec("insert into " + store + "_tid values ('" + std::to_string(i) + "', 'A')");
        }
    }
    void Exec(const std::string& sql) {
        SQLHENV env;
        SQLHDBC dbc;
        SQLHSTMT stmt;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)"DSN=mtil_demo", SQL_NTS,
                                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS))) << sql;
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    int Count(const std::u16string& store, const std::u16string& table) {
        CBaseDB db;
        EXPECT_EQ(db.Init(store.c_str(), 0), kStatusSuccess);
        std::u16string sql = u"select count(*) from " + table;
        SQLINTEGER count = -1;
        SQLLEN indicator = 0;
        EXPECT_TRUE(SQL_SUCCEEDED(
            SQLExecDirectW(db.m_hstmt, (SQLWCHAR*)sql.c_str(), SQL_NTS)));
        SQLBindCol(db.m_hstmt, 1, SQL_C_SLONG, &count, 0, &indicator);
        SQLFetch(db.m_hstmt);
        return count;
    }
    std::string Log() const {
        std::ifstream in(folder_ + "/events.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder_;
};

TEST_F(PoolTest, APoolHasAsManyConnectionsAsTerminalsAndAFurtherBorrowWaitsForARelease) {
    registry::write_integer(Hive::LocalMachine, kProductKey, "DebugLog", 1);
    AddStore("s1", 5, 3);
    ASSERT_EQ(DBStartUp(1), 1);
    EXPECT_NE(Log().find("mTIL connected to s1 successfully"), std::string::npos);
    SQLHDBC lent[3];
    for (SQLHDBC& connection : lent) {
        ASSERT_EQ(gDB.GetDatabaseConnection(u"S1", connection), kStatusSuccess);
    }
    EXPECT_NE(lent[0], lent[1]);
    EXPECT_NE(lent[1], lent[2]);
    std::atomic<bool> returned = false;
    SQLHDBC fourth = SQL_NULL_HDBC;
    std::thread waiter([&] {
        EXPECT_EQ(gDB.GetDatabaseConnection(u"s1", fourth), kStatusSuccess);
        returned = true;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(gDB.ReleaseDatabaseConnection(u"s1", lent[1]), kStatusSuccess);
    waiter.join();
    EXPECT_EQ(fourth, lent[1]);

    // A handle the pool never lent is refused, yet its wait count comes back: the next borrow
    // finds every slot lent instead of waiting.
    int outsider = 0;
    EXPECT_EQ(gDB.ReleaseDatabaseConnection(u"s1", &outsider), 0x4101E);
    SQLHDBC none = SQL_NULL_HDBC;
    EXPECT_EQ(gDB.GetDatabaseConnection(u"s1", none), 0x4101E);
    EXPECT_EQ(gDB.ReleaseDatabaseConnection(u"nostore", lent[0]), 0x4101E);
    for (SQLHDBC connection : {lent[0], lent[2], fourth}) {
        EXPECT_EQ(gDB.ReleaseDatabaseConnection(u"s1", connection), kStatusSuccess);
    }
}

TEST_F(PoolTest, StoresBorrowIndependentlyOfEachOther) {
    AddStore("small", 1, 3);
    AddStore("large", 3, 3);
    AddStore("idle", 3, 3, 0);
    ASSERT_EQ(DBStartUp(1), 1);
    SQLHDBC one, lent[3];
    ASSERT_EQ(gDB.GetDatabaseConnection(u"small", one), kStatusSuccess);
    for (SQLHDBC& connection : lent) {
        ASSERT_EQ(gDB.GetDatabaseConnection(u"large", connection), kStatusSuccess);
    }
    SQLHDBC none;
    EXPECT_EQ(gDB.GetDatabaseConnection(u"idle", none), 0x4101E);
    EXPECT_EQ(gDB.ReleaseDatabaseConnection(u"small", one), kStatusSuccess);
    for (SQLHDBC connection : lent) {
        EXPECT_EQ(gDB.ReleaseDatabaseConnection(u"large", connection), kStatusSuccess);
    }
}

TEST_F(PoolTest, AManualTransactionIsRolledBackUnlessCommitted) {
    AddStore("s1", 1, 1);
    ASSERT_EQ(DBStartUp(1), 1);
    for (bool commit : {false, true}) {
        {
            CBaseDB db;
            ASSERT_EQ(db.Init(u"s1", 1), kStatusSuccess);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(db.m_buffer)), u"SQLite");
            const std::u16string sql = u"insert into s1_tid values ('9', 'B')";
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(db.m_hstmt, (SQLWCHAR*)sql.c_str(), SQL_NTS)));
            if (commit) db.CommitTransaction();
        }
        // The single connection came back each time, or this would wait for ever.
        EXPECT_EQ(Count(u"s1", u"s1_tid"), commit ? 2 : 1);
    }
    CBaseDB adopted;
    SQLHDBC no_connection = SQL_NULL_HDBC;
    SQLHSTMT no_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(adopted.Init(u"s1", 0, no_connection, no_statement), kStatusInvalidArgument);
}

TEST_F(PoolTest, StartUpStopsAtAStoreItCannotRead) {
    struct Case {
        const char* name;
        const char* drop;  // a value removed from API\DB
    } cases[] = {{"a-b", nullptr}, {"1abc", nullptr}, {"s1", "Connections"}, {"s1", "DSN"}};
    for (const Case& c : cases) {
        registry::set_root(folder_ + "/registry-" + c.name + (c.drop ? c.drop : ""));
        const std::string key = kStores + "\\" + c.name;
        registry::write_integer(Hive::LocalMachine, key, "Active", 1);
        registry::write_integer(Hive::LocalMachine, key + "\\API\\MCT", "AutoRecover", 0);
        for (const char* value : {"DSN", "UID", "PWD", "DB"}) {
            registry::write_string(Hive::LocalMachine, key + "\\API\\DB", value, "mtil_demo");
        }
        registry::write_integer(Hive::LocalMachine, key + "\\API\\DB", "Connections", 1);
        if (c.drop) registry::delete_value(Hive::LocalMachine, key + "\\API\\DB", c.drop);
        EXPECT_EQ(DBStartUp(0), 0) << c.name << " " << (c.drop ? c.drop : "");
        DBShutDown();
    }
}

TEST_F(PoolTest, OracleDatesAreQuotedDayMonthYearAndOtherDatabasesKeepTheEscape) {
    struct Case {
        const char16_t* date;
        const char16_t* dbms;
        std::int16_t format;
        const char16_t* expected;
    } cases[] = {
        {u"{d '1998-03-07'}", u"Oracle", 70, u"'07-mar-98'"},
        {u"{ts '1998-12-31 10:00:00'}", u"Oracle8", 0, u"'31-dec-98'"},
        {u"{ts '1998-12-31 10:00:00'}", u"SQLite", 0, u"{ts '1998-12-31 10:00:00'}"},
        {u"{d '1998-13-07'}", u"Oracle", 70, u"{d '1998-13-07'}"},
        {u"{d '1998-00-07'}", u"Oracle", 70, u"{d '1998-00-07'}"},
        {u"{d '19'}", u"Oracle", 70, u"{d '19'}"},
    };
    CBaseDB db;
    for (const Case& c : cases) {
        char16_t out[64];
        EXPECT_EQ(db.FormatDateForDBMS(c.date, out, c.dbms, c.format), kStatusSuccess);
        EXPECT_EQ(std::u16string(out), c.expected);
    }
}

}  // namespace
