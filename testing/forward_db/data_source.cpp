#include "forward_db/data_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "common/odbc_connection.h"
#include "txdb/tables.h"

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

bool CreateTables(const std::string& database_file, std::string* error,
                  const std::string& data_source) {
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    std::string reasons;
    connection.SetErrorSink([&](const std::string& text) { reasons += text + "\n"; });
    bool ok = SQL_SUCCEEDED(connection.DriverConnect("DSN=" + data_source + ";Database=" + database_file));
    if (!ok)
        reasons = connection.ErrorText(SQL_NULL_HSTMT);
    else
        ok = fwd::CreateTessaroTables(connection);
    if (!ok && error) *error = reasons;
    return ok;
}

}  // namespace forward_db
