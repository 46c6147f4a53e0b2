// A Transaction report of 10,000 and 100,000 rows through YVREPORTS' run and the report engine,
// to text pages (HTML's <pre>) and to PDF. The text run stands beside a floor that does the same
// essential work in the same run: the same query through the driver, every column read as text,
// the same fields written by fprintf at the same widths under the same page headings. PDF has no
// honest floor; it is held to linear growth.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/odbc_connection.h"
#include "floor.h"
#include "forward_db/data_source.h"
#include "registry/registry.h"
#include "win32/message_box.h"
#include "yvreports/report_engine.h"
#include "yvreports/report_objects.h"

namespace {

struct Database {
    std::string folder, file;
    fwd::CODBCConnection connection{fwd::WrapperVariant::kReports};
    fwd::CReportEngine engine;
    long rows = -1;

    Database() {
        char pattern[] = "/tmp/yvreports-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        registry::set_root(folder + "/registry");
        file = folder + "/tessaro.db";
        forward_db::WriteDataSource(folder, file);
        forward_db::CreateTables(file);
        Sql("CREATE TABLE STORE_LIST (MERCHANT_ID DOUBLE, STORE_ID DOUBLE, STORE_NUMBER VARCHAR(4), "
            "STORE_NAME VARCHAR(50)); INSERT INTO STORE_LIST VALUES (1, 1, '0001', 'North')");
        connection.Connect("TessaroDB", "", "");
        engine.Open();
        win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
            std::fprintf(stderr, "%s\n", r.text.c_str());
            return 1;
        });
    }
    ~Database() {
        engine.Close();
        connection.Disconnect();
        registry::set_root("");
        std::filesystem::remove_all(folder);
    }

    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    void Fill(long wanted) {
        if (rows == wanted) return;
        rows = wanted;
        Sql("delete from YV_TRANSACTION");
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into YV_TRANSACTION (TRANSACTION_DATE_TIME, MERCHANT_NUMBER, "
                           "STORE_NUMBER, ACCOUNT_NUMBER, CARD_TYPE, TRANSACTION_TYPE, PURCHASE_AMOUNT, "
                           "APPROVAL_CODE, AUTHORIZATION_RESPONSE_CODE, BATCH_ID, TESSARO_SEQUENCE_NUMBER, "
                           "VALID_TRANSACTION) values (?, '000000000001', '0001', ?, 'VI', 'SA', ?, "
                           "'A10001', '00', '0001', ?, 'Y')",
                           -1, &s, nullptr);
        for (long i = 0; i < wanted; ++i) {
            char stamp[48], account[32], sequence[24];
            std::snprintf(stamp, sizeof stamp, "1998-07-%02ld %02ld:%02ld:%02ld", 1 + i % 28, i / 3600 % 24,
                          i / 60 % 60, i % 60);
            std::snprintf(account, sizeof account, "4%015ld", i);
            std::snprintf(sequence, sizeof sequence, "%012ld", i);
            sqlite3_bind_text(s, 1, stamp, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, account, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 3, static_cast<double>(i % 10000) / 100.0);
            sqlite3_bind_text(s, 4, sequence, -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    void Report(const char* destination, const std::string& out) {
        fwd::YTransactionReport report;
        report.SetName("Transaction");
        report.AddStore(1);
        report.SetFromDate("07/01/1998");
        report.SetToDate("07/31/1998");
        report.SetFromTime("12:00 AM");
        report.SetToTime("11:59:59 PM");
        report.SetDestination(destination);
        if (!report.Run(engine, connection.GetConnectionHandle(), REPORTS_DIR, &out)) std::abort();
    }
};

Database& Db() {
    static Database db;
    return db;
}

const char* const kFloorQuery =
    "SELECT YV_TRANSACTION.TRANSACTION_DATE_TIME, YV_TRANSACTION.MERCHANT_NUMBER, "
    "YV_TRANSACTION.STORE_NUMBER, YV_TRANSACTION.ACCOUNT_NUMBER, YV_TRANSACTION.CARD_TYPE, "
    "YV_TRANSACTION.TRANSACTION_TYPE, YV_TRANSACTION.PURCHASE_AMOUNT, YV_TRANSACTION.APPROVAL_CODE, "
    "YV_TRANSACTION.AUTHORIZATION_RESPONSE_CODE, YV_TRANSACTION.BATCH_ID, "
    "YV_TRANSACTION.TESSARO_SEQUENCE_NUMBER, YV_TRANSACTION.VALID_TRANSACTION, "
    "YV_TRANSACTION.BAD_DATA_FIELD, STORE_LIST.STORE_ID FROM YV_TRANSACTION, STORE_LIST "
    "WHERE YV_TRANSACTION.STORE_NUMBER = STORE_LIST.STORE_NUMBER AND "
    "YV_TRANSACTION.TRANSACTION_DATE_TIME >= {ts '1998-07-01 00:00:00'} AND "
    "YV_TRANSACTION.TRANSACTION_DATE_TIME <= {ts '1998-07-31 23:59:59'} "
    "ORDER BY YV_TRANSACTION.TRANSACTION_DATE_TIME";

void BM_TextFloor(benchmark::State& state) {
    Database& db = Db();
    db.Fill(state.range(0));
    const std::string out = db.folder + "/floor.html";
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "w");
        std::fprintf(f, "<html><body><pre>\n");
        SQLHSTMT s = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, db.connection.GetConnectionHandle(), &s);
        SQLExecDirect(s, (SQLCHAR*)kFloorQuery, SQL_NTS);
        char cells[14][256];
        long line = 60, page = 0;
        while (SQL_SUCCEEDED(SQLFetch(s))) {
            for (int c = 0; c < 14; ++c) {
                SQLLEN n = 0;
                cells[c][0] = 0;
                SQLGetData(s, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, cells[c], sizeof cells[c], &n);
            }
            if (line >= 60) {
                std::fprintf(f, "</pre><pre>\nTransaction  -  Page %ld\nFrom 1998/07/01 00:00:00 To "
                                "1998/07/31 23:59:59\n\n%-19s %-12s %-5s %-19s %-4s %-4s %-10s %-8s %s\n"
                                "------------------- ------------ ----- ------------------- ---- ---- "
                                "---------- -------- ----\n",
                             ++page, "Date", "Merchant", "Store", "Account", "Card", "Type", "Amount",
                             "Approval", "Resp");
                line = 6;
            }
            std::fprintf(f, "%-19.19s %-12.12s %-5.5s ************%-7.4s %-4.4s %-4.4s %-10.2f %-8.8s %s\n",
                         cells[0], cells[1], cells[2], cells[3] + 12, cells[4], cells[5],
                         std::atof(cells[6]), cells[7], cells[8]);
            ++line;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        std::fprintf(f, "</pre></body></html>\n");
        std::fclose(f);
    }
}

void BM_ReportText(benchmark::State& state) {
    Database& db = Db();
    db.Fill(state.range(0));
    for (auto _ : state) db.Report("HTML3", db.folder + "/t.html");
    zov::bench::AgainstFloor(state, "BM_TextFloor", "2x");
}

void BM_ReportPdf(benchmark::State& state) {
    Database& db = Db();
    db.Fill(state.range(0));
    for (auto _ : state) db.Report("CrystalReport", db.folder + "/t.pdf");
    state.SetLabel("aim=linear");
}

}  // namespace

BENCHMARK(BM_TextFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
