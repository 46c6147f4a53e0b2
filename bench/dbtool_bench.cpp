// DBTOOL's export and import through the SQLite ODBC driver, each beside a floor that does the
// same essential work in the same run: for export the same select with every column read as text
// and the same bytes written; for import the same file read and split with one prepared insert
// per row, committed where the import commits.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/odbc_connection.h"
#include "dbtool/utility_dialog.h"
#include "floor.h"
#include "forward_db/data_source.h"
#include "txdb/amounts.h"
#include "txdb/rows.h"

namespace {

struct Database {
    std::string folder, file;
    fwd::CODBCConnection connection{fwd::WrapperVariant::kUtility};
    std::map<long, std::string> exports;  // rows -> an export file of that many transactions

    Database() {
        char pattern[] = "/tmp/dbtool-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        file = folder + "/tessaro.db";
        forward_db::WriteDataSource(folder, file);
        forward_db::CreateTables(file);
        connection.Connect("TessaroDB", "", "");
    }
    ~Database() {
        connection.Disconnect();
        std::filesystem::remove_all(folder);
    }

    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Exactly `rows` transactions, each with the columns a real one fills.
    void Fill(long rows) {
        Sql("delete from YV_TRANSACTION; delete from SETTLEMENT; delete from MESSAGE");
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(
            db,
            "insert into YV_TRANSACTION (TRANSACTION_CODE, PRESENTATION_RESPONSE_CODE, SERVER_ID, "
            "POSPORT_ID, AUTHORIZATION_RESPONSE_CODE, APPROVAL_CODE, AUTHORIZATION_RESPONSE_MSG, "
            "TRANSACTION_DATE_TIME, MERCHANT_NUMBER, STORE_NUMBER, ACCOUNT_NUMBER, "
            "EXPIRATION_DATE, PURCHASE_AMOUNT, TOTAL_PURCHASE_AMOUNT, BATCH_ID, GROUP_ID, "
            "DRAFT_ID, CARD_HOLDER_NAME, TESSARO_SEQUENCE_NUMBER, RETURN_STATUS, "
            "SOURCE_IP_ADDRESS) values ('20', '00', '001', '001', '00', 'PHONEY', "
            "'APPROVAL PHONEY', datetime(900000000 + ?, 'unixepoch'), '999999999911', '0011', "
            "'4111111111111111', '1228', 12.34, 12.34, '1', '1', ?, 'Tess Tessaro', ?, '0', "
            "'127.0.0.1')",
            -1, &s, nullptr);
        for (long i = 0; i < rows; ++i) {
            sqlite3_bind_int64(s, 1, i);
            sqlite3_bind_int64(s, 2, i % 1000000);
            const std::string seq = std::to_string(1000000000 + i);
            sqlite3_bind_text(s, 3, seq.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    const std::string& ExportFile(long rows) {
        auto& path = exports[rows];
        if (path.empty()) {
            Fill(rows);
            path = folder + "/rows" + std::to_string(rows) + ".yvd";
            fwd::CDatabaseUtilityDlg(connection).ExportRange("", "", path);
        }
        return path;
    }
};

Database& Db() {
    static Database db;
    return db;
}

long g_filled = -1;
void EnsureRows(long rows) {
    if (g_filled == rows) return;
    Db().ExportFile(rows);
    Db().Fill(rows);
    g_filled = rows;
}

void BM_ExportRange(benchmark::State& state) {
    EnsureRows(state.range(0));
    const std::string out = Db().folder + "/out.yvd";
    for (auto _ : state) {
        std::filesystem::remove(out);
        fwd::CDatabaseUtilityDlg(Db().connection).ExportRange("", "", out);
    }
    zov::bench::AgainstFloor(state, "BM_ExportFloor", "1.5x,linear");
}

void BM_ExportFloor(benchmark::State& state) {
    EnsureRows(state.range(0));
    const std::string out = Db().folder + "/floor.yvd";
    const struct {
        const char* sql;
        char type;
        int columns;
    } tables[] = {{"select * from YV_TRANSACTION order by TRANSACTION_DATE_TIME ", 'T', 50},
                  {"select * from SETTLEMENT ", 'S', 11},
                  {"select * from MESSAGE ", 'M', 5}};
    for (auto _ : state) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
        std::string line;
        for (const auto& t : tables) {
            auto statement = Db().connection.NewStatement();
            const SQLHSTMT h = statement->GetHandle();
            SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(t.sql)), SQL_NTS);
            char buffer[1024];
            while (SQL_SUCCEEDED(SQLFetch(h))) {
                line.assign(1, t.type);
                for (int c = 1; c <= t.columns; ++c) {
                    SQLLEN length = 0;
                    buffer[0] = 0;
                    SQLGetData(h, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buffer, sizeof buffer,
                               &length);
                    if (c > 1) line += '\x1E';
                    if (length == SQL_NULL_DATA) buffer[0] = 0;
                    if (t.type == 'T' && (c == 16 || c == 17 || c == 44))
                        line += fwd::DecimalToCents(buffer);
                    else
                        line += buffer;
                }
                line += "\r\n";
                std::fwrite(line.data(), 1, line.size(), f);
            }
        }
        std::fclose(f);
    }
}

void BM_ImportFile(benchmark::State& state) {
    const std::string& path = Db().ExportFile(state.range(0));
    g_filled = -1;
    for (auto _ : state) {
        state.PauseTiming();
        Db().Sql("delete from YV_TRANSACTION");
        state.ResumeTiming();
        fwd::CDatabaseUtilityDlg(Db().connection).ImportFile(path);
    }
    zov::bench::AgainstFloor(state, "BM_ImportFloor", "2x,linear");
}

void BM_ImportFloor(benchmark::State& state) {
    const std::string& path = Db().ExportFile(state.range(0));
    g_filled = -1;
    fwd::CODBCConnection& connection = Db().connection;
    std::string sql = "insert into YV_TRANSACTION values ( ?";
    for (int i = 1; i < 50; ++i) sql += ", ?";
    sql += ") ";
    for (auto _ : state) {
        state.PauseTiming();
        Db().Sql("delete from YV_TRANSACTION");
        state.ResumeTiming();
        connection.SetAutoCommit(false);
        std::ifstream in(path, std::ios::binary);
        std::string line;
        long since = 0;
        std::vector<std::string> values(50);
        std::vector<SQLLEN> lengths(50);
        while (std::getline(in, line)) {
            if (line.ends_with('\r')) line.pop_back();
            std::size_t at = 1;
            for (int c = 0; c < 50; ++c) {
                const std::size_t end = c == 49 ? line.size() : line.find('\x1E', at);
                values[c].assign(line, at, end - at);
                at = end + 1;
            }
            for (int c : {15, 16, 43}) values[c] = fwd::CentsToDecimal(values[c]);
            auto statement = connection.NewStatement();
            const SQLHSTMT h = statement->GetHandle();
            SQLPrepare(h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
            for (int c = 0; c < 50; ++c) {
                const odbc::ParameterType type = c == 7 ? odbc::ParameterType::kTimestamp
                                                 : (c == 15 || c == 16 || c == 43)
                                                     ? odbc::ParameterType::kNumber
                                                     : odbc::ParameterType::kText;
                odbc::BindParameter(h, static_cast<SQLUSMALLINT>(c + 1), type, &values[c],
                                    lengths[c]);
            }
            SQLExecute(h);
            if (++since == fwd::kImportCommitRows) {
                connection.Commit();
                since = 0;
            }
        }
        connection.Commit();
        connection.SetAutoCommit(true);
    }
}

BENCHMARK(BM_ExportFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
