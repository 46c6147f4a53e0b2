// The log on a real PostgreSQL server that goes away and comes back, through psqlODBC.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/odbc_connection.h"
#include "db/failed_statements.h"
#include "db/log_manager.h"
#include "events/event_table.h"
#include "pgsql/pg_server.h"
#include "txdb/tables.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::LoggedTransaction;
namespace yv = fwd::yv;

struct Application : fwd::LogApplication {
    std::string folder;
    std::vector<std::uint32_t> events;
    int reconnects = 0;
    void LogEvent(std::uint32_t id, int, const std::vector<std::string>&,
                  std::string_view) override {
        events.push_back(id);
    }
    std::string GetTessaroID() override { return "001"; }
    std::int32_t GetTraceValue() override { return 0; }
    std::string GetDatasourceName() override { return "TessaroDB"; }
    std::string GetDatabaseUsername() override { return "tessaro"; }
    std::string GetDatabasePassword() override { return "wendaro"; }
    std::string FilesFolder() override { return folder + "/"; }
    void ReconnectLater() override { ++reconnects; }
    int Count(std::uint32_t id) const { return int(std::count(events.begin(), events.end(), id)); }
};

LoggedTransaction Purchase(const std::string& sequence) {
    LoggedTransaction t;
    t.code = 20;
    t[yv::kMerchantNumber] = "999999999911";
    t[yv::kStoreNumber] = "0011";
    t[yv::kAccountNumber] = "4111111111111134";
    t[yv::kExpirationDate] = "1228";
    t[yv::kPurchaseAmount] = "1234";
    t[yv::kTessaroSequenceNumber] = sequence;
    return t;
}

// One server for the suite: a cluster takes seconds to make.
struct LogOnPostgres : ::testing::Test {
    static inline std::unique_ptr<pgsql::PgServer> server;
    fs::path dir;
    Application app;
    std::unique_ptr<fwd::LOG_MANAGER> log;

    static void SetUpTestSuite() {
        server = std::make_unique<pgsql::PgServer>();
        if (!server->Start("tessaro", "wendaro", "TessaroDB")) return;
        fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
        if (connection.Connect("TessaroDB", "tessaro", "wendaro") == 0)
            fwd::CreateTessaroTables(connection);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server->Restart()) << server->Error();
        std::string pattern = (fs::temp_directory_path() / "tessaro-pglog-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        app.folder = dir.string();
        ::setenv("ZOV_PROTECT_KEY_FILE", (dir / "machine.key").c_str(), 1);
        ASSERT_EQ("", Rows("delete from YV_TRANSACTION"));
        ASSERT_EQ("", Rows("delete from MESSAGE"));
        win32::clock::use_manual({2026, 12, 29, 10, 0, 0, 2});
        log = std::make_unique<fwd::LOG_MANAGER>(app);
    }
    void TearDown() override {
        log.reset();
        win32::clock::use_real();
        fs::remove_all(dir);
    }
    // The statement's rows, one column each; "error" when it fails (a change of no rows does not).
    static std::string Rows(const std::string& sql) {
        fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
        if (connection.Connect("TessaroDB", "tessaro", "wendaro") != 0) return "no connection";
        auto statement = connection.NewStatement();
        std::string all, text;
        const int result = statement->Execute(sql);
        if (!SQL_SUCCEEDED(result) && result != SQL_NO_DATA) return "error";
        if (sql.rfind("select", 0) != 0) return "";
        while (statement->Fetch() == 0) {
            statement->GetColumnText(1, text);
            all += text + "\n";
        }
        return all;
    }
    void Replay() {
        for (int step = 0; step < 10 && log->Replaying(); ++step) log->ReplayStep();
        EXPECT_FALSE(log->Replaying());
    }
};

TEST_F(LogOnPostgres, StatementsFailingWhileTheServerIsAwayAreReplayedInOrderOnceItIsBack) {
    ASSERT_EQ(0, log->LogonDatabase());
    LoggedTransaction first = Purchase("001000000001");
    ASSERT_EQ(fwd::kSqlSuccess, log->LogTransaction(first));

    server->Stop();
    // The first statement meets the ended session (57P01), the later ones no server (08S01):
    // both are a lost connection, reported and retried once.
    first.state = 0;
    first[yv::kAuthorizationResponseCode] = "05";
    first[yv::kPresentationResponseCode] = "05";
    EXPECT_EQ(fwd::kSqlNotConnected, log->LogTransaction(first));
    EXPECT_FALSE(log->IsConnected());
    EXPECT_EQ(fwd::kSqlNotConnected, log->LogTransaction(Purchase("001000000002")));
    log->ReconnectDatabase();  // the retry, still without a server
    EXPECT_EQ(fwd::kSqlNotConnected, log->LogTransaction(Purchase("001000000003")));
    EXPECT_EQ(1, app.Count(fwd::kEventDatabaseLost));
    EXPECT_EQ(0, app.Count(fwd::kEventSqlExecute));
    EXPECT_EQ(2, app.reconnects);  // the loss's and the failed retry's
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(dir / "yv_dberr.log").permissions());

    // Lost again part way through the replay: the line it met stays where it is, once.
    const auto lines = [&] {
        std::ifstream in(dir / "yv_dberr.log");
        return std::count(std::istreambuf_iterator<char>(in), {}, '\n');
    };
    const auto kept = lines();
    ASSERT_TRUE(server->Restart()) << server->Error();
    log->ReconnectDatabase();
    ASSERT_TRUE(log->IsConnected());
    log->ReplayStep();
    ASSERT_TRUE(log->Replaying());
    win32::clock::advance_ms(1000);  // so that the second loss's row is not the first's
    server->Stop();
    log->ReplayStep();
    EXPECT_FALSE(log->Replaying());
    EXPECT_FALSE(log->IsConnected());
    EXPECT_EQ(kept + 1, lines());  // the second loss's message row
    EXPECT_EQ(0, app.Count(fwd::kEventReloadStatements));

    ASSERT_TRUE(server->Restart()) << server->Error();
    log->ReconnectDatabase();
    ASSERT_TRUE(log->IsConnected());
    Replay();
    EXPECT_EQ("001000000001|05|0\n001000000002||1\n001000000003||1\n",
              Rows("select TESSARO_SEQUENCE_NUMBER || '|' || "
                   "coalesce(AUTHORIZATION_RESPONSE_CODE, '') || '|' || RETURN_STATUS from "
                   "YV_TRANSACTION order by TESSARO_SEQUENCE_NUMBER"));
    EXPECT_EQ("E5015\nE5015\n", Rows("select CODE from MESSAGE"));
    EXPECT_FALSE(fs::exists(dir / "yv_dberr.log"));
    EXPECT_FALSE(fs::exists(dir / "yvrecover.dat"));
}

TEST_F(LogOnPostgres, AReplayRefusedAtItsSecondLineResumesThere) {
    ASSERT_EQ("", Rows("create table if not exists KEPT (V varchar(20))"));
    ASSERT_EQ("", Rows("delete from KEPT"));
    ASSERT_EQ("", Rows("drop table if exists MISSING"));
    fwd::FailedStatementFile file(dir.string() + "/");
    for (const char* value : {"one", "two", "three", "four", "five"})
        ASSERT_TRUE(file.Append({std::string(value) == "two" ? "insert into MISSING values ( ? )"
                                                             : "insert into KEPT values ( ? )",
                                 {fwd::SqlValue::Text(value)}}));
    ASSERT_EQ(0, log->LogonDatabase());
    Replay();
    EXPECT_EQ(1, app.Count(fwd::kEventReloadStatements));
    std::ifstream progress(dir / "yvrecover.dat");
    std::string count;
    std::getline(progress, count);
    EXPECT_EQ("1", count);
    EXPECT_EQ("one\n", Rows("select V from KEPT"));

    ASSERT_EQ("", Rows("create table MISSING (V varchar(20))"));
    ASSERT_EQ(0, log->LogonDatabase());
    Replay();
    EXPECT_EQ("five\nfour\none\nthree\n", Rows("select V from KEPT order by V"));
    EXPECT_EQ("two\n", Rows("select V from MISSING"));
    EXPECT_FALSE(fs::exists(dir / "yv_dberr.log"));
}

}  // namespace
