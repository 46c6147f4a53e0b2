// The store pool's borrow and release by 8 threads beside a mutex-guarded free list of the same
// handles; a 1,000-statement store script beside the same statements sent one by one on the same
// ODBC connection.
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "dstoreU/dstoreU.h"
#include "floor.h"
#include "forward_db/data_source.h"
#include "registry/registry.h"
#include "storekeep/storekeep.h"

namespace {

using registry::Hive;

constexpr int kConnections = 8;
constexpr int kStatements = 1000;

// A temporary installation with the SQLite data source "mtil_demo" and a pooled store "s1".
struct Installation {
    std::string folder;
    std::vector<SQLHDBC> handles;
    Installation() {
        char pattern[] = "/tmp/posserver-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        registry::set_root(folder + "/registry");
        forward_db::DataSourceOptions options;
        options.name = "mtil_demo";
        forward_db::WriteDataSource(folder, folder + "/stores.db", options);
        const std::string key = std::string(storekeep::kStoresKey) + "\\s1";
        registry::write_integer(Hive::LocalMachine, key, "Active", 1);
        registry::write_integer(Hive::LocalMachine, key + "\\API\\MCT", "AutoRecover", 0);
        for (const char* name : {"DSN", "UID", "PWD", "DB"}) {
            registry::write_string(Hive::LocalMachine, key + "\\API\\DB", name,
                                   std::string(name) == "DSN" ? "mtil_demo" : "");
        }
        registry::write_integer(Hive::LocalMachine, key + "\\API\\DB", "Connections", kConnections);
        storekeep::CMyDB db;
        db.Connect("mtil_demo", "", "");
        db.Execute("create table s1_tid (sztid varchar(32), szreserved varchar(32), szacquirer varchar(64))");
        for (int i = 0; i < kConnections; ++i) db.Execute("insert into s1_tid values ('t', NULL, 'A')");
        db.Close();
        DBStartUp(1);
        for (int i = 0; i < kConnections; ++i) {
            SQLHDBC connection = SQL_NULL_HDBC;
            gDB.GetDatabaseConnection(u"s1", connection);
            handles.push_back(connection);
        }
        for (SQLHDBC connection : handles) gDB.ReleaseDatabaseConnection(u"s1", connection);
    }
    ~Installation() {
        DBShutDown();
        std::filesystem::remove_all(folder);
    }
};

Installation& TheInstallation() {
    static Installation installation;
    return installation;
}

void BM_PoolBorrowRelease(benchmark::State& state) {
    TheInstallation();
    for (auto _ : state) {
        SQLHDBC connection = SQL_NULL_HDBC;
        gDB.GetDatabaseConnection(u"s1", connection);
        benchmark::DoNotOptimize(connection);
        gDB.ReleaseDatabaseConnection(u"s1", connection);
    }
    zov::bench::AgainstFloor(state, "BM_FreeListFloor", "1.5x");
}
BENCHMARK(BM_PoolBorrowRelease)->Threads(8)->UseRealTime();

// The floor: the same handles on a free list that one mutex guards, waiting while it is empty.
struct FreeList {
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<SQLHDBC> free;
};
void BM_FreeListFloor(benchmark::State& state) {
    static FreeList list;
    static std::once_flag once;
    std::call_once(once, [] { list.free = TheInstallation().handles; });
    for (auto _ : state) {
        SQLHDBC connection;
        {
            std::unique_lock lock(list.mutex);
            list.returned.wait(lock, [] { return !list.free.empty(); });
            connection = list.free.back();
            list.free.pop_back();
        }
        benchmark::DoNotOptimize(connection);
        {
            std::lock_guard lock(list.mutex);
            list.free.push_back(connection);
        }
        list.returned.notify_one();
    }
}
BENCHMARK(BM_FreeListFloor)->Threads(8)->UseRealTime();

std::string Statement(int i) { return "insert into bench_rows values (" + std::to_string(i) + ")"; }

struct ScriptConnection {
    storekeep::CMyDB db;
    std::string script;
    ScriptConnection() {
        const std::string& folder = TheInstallation().folder;
        db.Connect("mtil_demo", "", "");
        // Both sides share the connection; without a sync per statement they measure the
        // statements rather than the disk.
        db.Execute("PRAGMA synchronous = OFF");
        db.Execute("create table bench_rows (n integer)");
        script = folder + "/bench.sql";
        std::ofstream out(script);
        for (int i = 0; i < kStatements; ++i) out << Statement(i) << "\ngo\n";
    }
};
ScriptConnection& TheScriptConnection() {
    static ScriptConnection connection;
    return connection;
}

void BM_StoreScript(benchmark::State& state) {
    ScriptConnection& c = TheScriptConnection();
    for (auto _ : state) {
        storekeep::RunScript(c.db.m_hdbc, c.script, "go", true, false);
        state.PauseTiming();
        c.db.Execute("delete from bench_rows");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStatements);
    zov::bench::AgainstFloor(state, "BM_StatementsOneByOne", "1.3x");
}
BENCHMARK(BM_StoreScript)->Unit(benchmark::kMillisecond);

// The floor: the same statements, already in memory, each sent with SQLExecDirect.
void BM_StatementsOneByOne(benchmark::State& state) {
    ScriptConnection& c = TheScriptConnection();
    std::vector<std::string> statements;
    for (int i = 0; i < kStatements; ++i) statements.push_back(Statement(i));
    SQLHSTMT statement;
    SQLAllocHandle(SQL_HANDLE_STMT, c.db.m_hdbc, &statement);
    for (auto _ : state) {
        for (const std::string& sql : statements) {
            SQLFreeStmt(statement, SQL_CLOSE);
            SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
        }
        state.PauseTiming();
        c.db.Execute("delete from bench_rows");
        state.ResumeTiming();
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    state.SetItemsProcessed(state.iterations() * kStatements);
}
BENCHMARK(BM_StatementsOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace
