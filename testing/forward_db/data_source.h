#pragma once
// Lays out an ODBC data source in a folder of its own: odbc.ini naming the SQLite driver and the
// database file, odbcinst.ini naming the driver, and ODBCINI pointed at the folder's odbc.ini.
// ODBCSYSINI points at a driver list of the process's own that lives until it exits, as the
// driver manager reads that setting only once. The driver manager adds no locks of its
// own, so that a statement can be cancelled while another thread waits in it.
#include <string>

namespace forward_db {

struct DataSourceOptions {
    std::string name = "TessaroDB";
    // Milliseconds the driver waits for another connection's lock before it gives up.
    int busy_timeout_ms = 100000;
};

// The database file is created empty and owner-only when missing. False when a file cannot be
// written.
bool WriteDataSource(const std::string& folder, const std::string& database_file,
                     const DataSourceOptions& options = {});

// Makes the transaction database's tables with DB_STATUS's one row (0, 0) on the database file,
// through the SQLite ODBC driver as the database utility makes them, reached by the data source
// WriteDataSource laid out. False, with the data source's reasons, when a step fails (the tables
// exist already, for one).
bool CreateTables(const std::string& database_file, std::string* error = nullptr,
                  const std::string& data_source = "TessaroDB");

}  // namespace forward_db
