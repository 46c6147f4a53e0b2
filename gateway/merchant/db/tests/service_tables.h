#pragma once
// The merchant service's tables on either driver, for its tests and benchmarks: an SQLite file
// in the caller's folder, or the process's one private PostgreSQL server with its database
// emptied on each open. The including target defines JLT_TABLES_SQLITE and JLT_TABLES_PGSQL, the
// two scripts.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "db/merchant_db.h"
#include "forward_db/data_source.h"
#include "pgsql/pg_server.h"

namespace jlt_test {

enum class Driver { kSQLite, kPostgreSQL };

// The process's one server, started by the first test that needs it, or null when it did not
// start, with the reason in `error`.
inline pgsql::PgServer* Postgres(std::string& error) {
    static pgsql::PgServer server;
    static const bool started = server.Start("jlt", "jlt-secret", "JltPG");
    error = server.Error();
    return started ? &server : nullptr;
}

// Lays out the data source in `folder` (owner-only), opens `database` on it with the service's
// options and runs the tables' script: "DSN=JltTest" on SQLite, "DSN=JltTestPG" on PostgreSQL.
// The connect string, or empty with the reason in `error`. A failing statement throws.
inline std::string OpenServiceDatabase(Driver driver, const std::string& folder,
                                       gwodbc::CDatabase& database, std::string& error) {
    const bool postgres = driver == Driver::kPostgreSQL;
    pgsql::PgServer* server = postgres ? Postgres(error) : nullptr;
    if (postgres && !server) return "";
    forward_db::DataSourceOptions options;
    options.name = "JltTest";
    if (!forward_db::WriteDataSource(folder, folder + "/jlt.db", options)) {
        error = "the data source cannot be written in " + folder;
        return "";
    }
    std::string connect = "DSN=JltTest";
    if (postgres) {
        // A name and a file of its own: the driver manager keeps a data source's driver once it
        // has loaded it, and what it read of a file until the file's time stamp changes. The
        // login goes in the data source, so that the connect string carries no password.
        const std::string ini = folder + "/odbc.pgsql.ini";
        std::ofstream(ini) << server->DataSource("JltTestPG")
                           << "Username=jlt\nPassword=jlt-secret\n";
        ::setenv("ODBCINI", ini.c_str(), 1);
        connect = "DSN=JltTestPG";
    }
    if (!database.OpenEx(connect, jlt::kOpenOptions)) {
        error = "cannot connect with " + connect;
        return "";
    }
    if (postgres) {
        if (database.GetDBMSName() != "PostgreSQL") {
            error = connect + " reached " + database.GetDBMSName();
            return "";
        }
        database.ExecuteSQL("DROP SCHEMA public CASCADE");
        database.ExecuteSQL("CREATE SCHEMA public");
    }
    std::ifstream file(postgres ? JLT_TABLES_PGSQL : JLT_TABLES_SQLITE);
    std::stringstream script;
    script << file.rdbuf();
    if (script.str().empty()) {
        error = "the tables' script is missing";
        return "";
    }
    database.ExecuteScript(script.str());
    return connect;
}

}  // namespace jlt_test
