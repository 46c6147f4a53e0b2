// zov-forward-db FOLDER: lays out the data source "TessaroDB" in FOLDER (odbc.ini, odbcinst.ini)
// on FOLDER/tessaro.db and, when that file is new, makes the transaction database's tables. The
// caller points ODBCSYSINI at FOLDER and ODBCINI at FOLDER/odbc.ini.
// zov-forward-db FOLDER rows [N]: prints the last N (default 1) transaction rows, one
// "COLUMN=value" per line for each column that is not NULL or empty, a blank line after each row;
// an account number shows only its last 4 digits and the expiry date not at all.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "forward_db/data_source.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zov-forward-db FOLDER [rows [N]]\n");
    return 2;
}

int Rows(const std::string& file, int count) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "zov-forward-db: cannot open %s\n", file.c_str());
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* rows = nullptr;
    const std::string sql =
        "select * from (select rowid as n, * from YV_TRANSACTION order by n "
        "desc limit " +
        std::to_string(count) + ") order by n";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "zov-forward-db: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int i = 1; i < sqlite3_column_count(rows); ++i) {
            if (sqlite3_column_type(rows, i) == SQLITE_NULL) continue;
            const std::string_view name = sqlite3_column_name(rows, i);
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, i));
            std::string value = text ? text : "";
            if (value.empty() || name == "EXPIRATION_DATE") continue;
            if ((name == "ACCOUNT_NUMBER" || name == "SUB_ACCOUNT_NUMBER") && value.size() > 4)
                value = value.substr(value.size() - 4);
            std::printf("%.*s=%s\n", static_cast<int>(name.size()), name.data(), value.c_str());
        }
        std::printf("\n");
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) return Usage();
    const std::string folder = argv[1], file = folder + "/tessaro.db";
    if (argc > 2) {
        if (std::string_view(argv[2]) != "rows") return Usage();
        const int count = argc > 3 ? std::atoi(argv[3]) : 1;
        return count > 0 ? Rows(file, count) : Usage();
    }
    struct stat st {};
    const bool fresh = ::stat(file.c_str(), &st) != 0 || st.st_size == 0;
    if (!forward_db::WriteDataSource(folder, file)) {
        std::fprintf(stderr, "zov-forward-db: cannot write the data source in %s\n",
                     folder.c_str());
        return 1;
    }
    std::string error;
    if (fresh && !forward_db::CreateTables(file, &error)) {
        std::fprintf(stderr, "zov-forward-db: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
