// The kept statements of a lost database connection replayed on SQLite after the next log-on,
// one step a second on the platform clock (the clock is advanced, never waited on), beside a
// floor that reads and unescapes the same lines, runs the same statements through the same
// driver and rewrites the replayed count after each line in a plain loop. Both make the count
// durable the same way (work file flushed, renamed, folder flushed), as a power cut must not
// bring an old count back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/failed_statements.h"
#include "db/log_manager.h"
#include "floor.h"
#include "forward_db/data_source.h"
#include "odbc/odbc.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
namespace yv = fwd::yv;

struct Application : fwd::LogApplication {
    std::string folder, data_source = "TessaroDB";
    void LogEvent(std::uint32_t, int, const std::vector<std::string>&, std::string_view) override {}
    std::string GetTessaroID() override { return "001"; }
    std::int32_t GetTraceValue() override { return 0; }
    std::string GetDatasourceName() override { return data_source; }
    std::string GetDatabaseUsername() override { return "tessaro"; }
    std::string GetDatabasePassword() override { return "wendaro"; }
    std::string FilesFolder() override { return folder + "/"; }
};

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "zov-forward-replay-bench: %s\n", why.c_str());
    std::abort();
}

constexpr char kTemplateSequence[] = "001000000001";

// A purchase's insert and its answer's update, as the log keeps them while the database is away
// (another connection holds the write lock until the first statement is given up).
std::vector<std::string> PurchaseLines(const std::string& folder, const std::string& database) {
    static std::vector<std::string> lines;
    if (!lines.empty()) return lines;
    // The card data the lines keep is sealed under a machine key of the run's own, which the
    // lines outlive every setup's folder for.
    static const struct KeyFolder {
        std::string path = (fs::temp_directory_path() / "zov-replay-key-XXXXXX").string();
        KeyFolder() {
            if (!::mkdtemp(path.data())) Fail("no key folder");
            ::setenv("ZOV_PROTECT_KEY_FILE", (path + "/machine.key").c_str(), 1);
        }
        ~KeyFolder() { fs::remove_all(path); }
    } key_folder;
    Application app;
    app.folder = folder;
    sqlite3* holder = nullptr;
    {
        fwd::LOG_MANAGER log(app);
        // The log-on reads the tables: the lock is taken after it.
        if (log.LogonDatabase() != 0) Fail("no log-on");
        if (sqlite3_open(database.c_str(), &holder) != SQLITE_OK ||
            sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail("cannot hold the database's lock");
        fwd::LoggedTransaction t;
        t.code = 20;
        t[yv::kMerchantNumber] = "999999999911";
        t[yv::kStoreNumber] = "0011";
        t[yv::kAccountNumber] = "4111111111111111";
        t[yv::kExpirationDate] = "1228";
        t[yv::kPurchaseAmount] = "1234";
        t[yv::kCardHolderName] = "O'Neil\tTab";
        t[yv::kTessaroSequenceNumber] = kTemplateSequence;
        log.LogTransaction(t);
        t.state = 0;
        t[yv::kAuthorizationResponseCode] = "00";
        t[yv::kApprovalCode] = "123456";
        t.date = "261229";
        t.time = "100000";
        log.LogTransaction(t);
    }
    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    std::ifstream in(folder + "/yv_dberr.log");
    for (std::string line; std::getline(in, line);)
        if (line.find(kTemplateSequence) != std::string::npos) lines.push_back(line);
    fs::remove(folder + "/yv_dberr.log");
    fs::remove(folder + "/yvrecover.dat");
    return lines;
}

// A fresh database with `count` kept lines: purchases of their own sequence numbers.
struct Setup {
    std::string folder, database;
    explicit Setup(std::size_t count) {
        std::string pattern = (fs::temp_directory_path() / "zov-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) Fail("no folder");
        folder = pattern;
        database = folder + "/tessaro.db";
        if (!forward_db::WriteDataSource(folder, database) || !forward_db::CreateTables(database))
            Fail("no database");
        const auto lines = PurchaseLines(folder, database);
        if (lines.size() != 2) Fail("the purchase left " + std::to_string(lines.size()) + " lines");
        std::string all;
        for (std::size_t i = 0; i < count; ++i) {
            std::string sequence = std::to_string(100000000 + i / 2);
            sequence.insert(0, 12 - sequence.size(), '0');
            std::string line = lines[i % 2];
            for (std::size_t at; (at = line.find(kTemplateSequence)) != std::string::npos;)
                line.replace(at, 12, sequence);
            all += line + "\n";
        }
        std::ofstream(folder + "/yv_dberr.log", std::ios::binary) << all;
        fs::permissions(folder + "/yv_dberr.log", fs::perms::owner_read | fs::perms::owner_write);
    }
    ~Setup() { fs::remove_all(folder); }
};

void BM_ForwardReplay(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    win32::clock::use_manual({2026, 12, 29, 10, 0, 0, 2});
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>(count);
        Application app;
        app.folder = setup->folder;
        state.ResumeTiming();
        fwd::LOG_MANAGER log(app);
        if (log.LogonDatabase() != 0) state.SkipWithError("no log-on");
        while (log.Replaying()) {
            log.ReplayStep();
            win32::clock::advance_ms(1000);
        }
        state.PauseTiming();
        if (fs::exists(setup->folder + "/yv_dberr.log")) state.SkipWithError("not replayed");
        setup.reset();
        state.ResumeTiming();
    }
    win32::clock::use_real();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    zov::bench::AgainstFloor(state, "BM_ForwardReplayFloor", "1.5x,linear");
}

bool WriteCountDurably(const std::string& folder, long count) {
    const std::string path = folder + "/yvrecover.dat", work = path + ".new";
    const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = std::to_string(count);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(work.c_str(), path.c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dir >= 0 && ::fsync(dir) == 0 && ok;
    if (dir >= 0) ::close(dir);
    return ok;
}

void BM_ForwardReplayFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        win32::clock::use_manual({2026, 12, 29, 10, 0, 0, 2});
        auto setup = std::make_unique<Setup>(count);
        win32::clock::use_real();
        state.ResumeTiming();
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        std::string connect = "DSN=TessaroDB;UID=tessaro;PWD=wendaro";
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr,
                                            reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            state.SkipWithError("no connection");
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::ifstream in(setup->folder + "/yv_dberr.log", std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string text = whole.str();
        long done = 0;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const auto kept = fwd::ParseFailedLine(std::string_view(text).substr(start, end - start));
            if (!kept) {
                state.SkipWithError("bad line");
                break;
            }
            std::vector<odbc::Parameter> parameters;
            for (const auto& v : kept->values)
                parameters.push_back(
                    {v.kind == fwd::SqlValue::Kind::kNumber      ? odbc::ParameterType::kNumber
                     : v.kind == fwd::SqlValue::Kind::kTimestamp ? odbc::ParameterType::kTimestamp
                                                                 : odbc::ParameterType::kText,
                     v.text, v.kind == fwd::SqlValue::Kind::kNull});
            if (!SQL_SUCCEEDED(odbc::ExecuteWithParameters(stmt, kept->sql, parameters))) {
                state.SkipWithError("refused");
                break;
            }
            if (!WriteCountDurably(setup->folder, ++done)) state.SkipWithError("no count");
        }
        std::remove((setup->folder + "/yv_dberr.log").c_str());
        std::remove((setup->folder + "/yvrecover.dat").c_str());
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ForwardReplay)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardReplayFloor)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
