#include "forward_db/data_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/odbc_connection.h"
#include "txdb/tables.h"

namespace forward_db {

namespace {

constexpr char kDriverList[] =
    "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n"
    "Threading=0\nDontDLClose=1\n";
// The process's list also names the driver of testing/pgsql's data sources, so that a test may
// reach a PostgreSQL server after it has laid out an SQLite data source.
constexpr char kPostgresDriver[] =
    "[PostgreSQL ANSI]\nDescription=PostgreSQL ODBC driver (ANSI)\nDriver=psqlodbca.so\n"
    "Threading=0\nDontDLClose=1\n";

// The driver manager takes ODBCSYSINI's folder once per process and keeps it, so a process that
// lays out one data source after another (and removes the last one's folder) would look for the
// driver list in a folder that is gone: the process's driver list lives as long as it does.
const std::string& ProcessDriverFolder() {
    static const struct Folder {
        std::string path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "zov-odbc-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) return;
            std::ofstream(pattern + "/odbcinst.ini", std::ios::trunc)
                << kDriverList << kPostgresDriver;
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

}  // namespace

bool WriteDataSource(const std::string& folder, const std::string& database_file,
                     const DataSourceOptions& options) {
    const int fd = ::open(database_file.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    ::close(fd);
    {
        std::ofstream inst(folder + "/odbcinst.ini", std::ios::trunc);
        inst << kDriverList;
        std::ofstream ini(folder + "/odbc.ini", std::ios::trunc);
        ini << "[" << options.name << "]\nDriver=SQLite3\nDatabase=" << database_file
            << "\nTimeout=" << options.busy_timeout_ms << "\n";
        if (!inst || !ini) return false;
    }
    const std::string& drivers = ProcessDriverFolder();
    ::setenv("ODBCSYSINI", drivers.empty() ? folder.c_str() : drivers.c_str(), 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    return true;
}

bool CreateTables(const std::string& database_file, std::string* error,
                  const std::string& data_source) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    std::string reasons;
    connection.SetErrorSink([&](const std::string& text) { reasons += text + "\n"; });
    const std::string connect = odbc::ConnectStringItem("DSN", data_source) + ";" +
                                odbc::ConnectStringItem("Database", database_file);
    bool ok = SQL_SUCCEEDED(connection.DriverConnect(connect));
    if (!ok)
        reasons = connection.ErrorText(SQL_NULL_HSTMT);
    else
        ok = fwd::CreateTessaroTables(connection);
    if (!ok && error) *error = reasons;
    return ok;
}

}  // namespace forward_db
