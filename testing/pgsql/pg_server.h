#pragma once
// A PostgreSQL server of a test's own: initdb and pg_ctl of the installed major version, run as
// the postgres user (they refuse root) on a temporary folder that user owns, listening on a free
// loopback port only, with one login that scram-sha-256 checks, and a psqlODBC data source for
// it laid out the way forward_db lays out SQLite's (ODBCINI and ODBCSYSINI pointed at the
// folder). A missing binary is a failed start, never a skipped test.
#include <string>

namespace pgsql {

// The folder of initdb and pg_ctl.
inline constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";

class PgServer {
  public:
    PgServer() = default;
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;
    // Stops the server and removes the folder.
    ~PgServer();

    // Makes the cluster with `user`/`password` as its only login and starts it; the data source
    // `data_source` names its database "postgres". False, with the reason in Error(), when a step
    // fails.
    bool Start(const std::string& user, const std::string& password,
               const std::string& data_source = "TessaroPG");
    // A fast stop, as an operator's: connections are ended with 57P01.
    void Stop();
    // Starts a stopped server again on the same folder and port. False, with the reason in
    // Error(), when it does not come up.
    bool Restart();

    // The odbc.ini section of a data source `name` for this server, for a test that lays out its
    // data sources in a folder of its own.
    std::string DataSource(const std::string& name) const;

    int Port() const { return port_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Error() const { return error_; }

  private:
    bool RunServer();

    std::string folder_, error_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace pgsql
