#include "forward_db/data_source.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace forward_db {

bool WriteDataSource(const std::string& folder, const std::string& database_file,
                     const DataSourceOptions& options) {
    const int fd = ::open(database_file.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    ::close(fd);
    {
        std::ofstream inst(folder + "/odbcinst.ini", std::ios::trunc);
        inst << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n"
                "Threading=0\nDontDLClose=1\n";
        std::ofstream ini(folder + "/odbc.ini", std::ios::trunc);
        ini << "[" << options.name << "]\nDriver=SQLite3\nDatabase=" << database_file
            << "\nTimeout=" << options.busy_timeout_ms << "\n";
        if (!inst || !ini) return false;
    }
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    return true;
}

bool CreateTables(const std::string& database_file, std::string* error) {
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open_v2(database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, kTablesSql, nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error) *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

}  // namespace forward_db
