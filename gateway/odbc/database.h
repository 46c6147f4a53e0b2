#pragma once
// The gateway line's database connection on unixODBC: opened from a connect string without ever
// prompting, with transactions, and with its driver handle for the SET kit. Driver failures throw
// CDBException to the routine that reports them (memory failures std::bad_alloc); nothing else
// leaves these classes as an exception.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace gwodbc {

class CDBException : public std::exception {
  public:
    CDBException(SQLRETURN code, std::string error, std::string state = {});
    const char* what() const noexcept override { return m_strError.c_str(); }

    SQLRETURN m_nRetCode;
    // The driver's messages, one line each, or this layer's own text.
    std::string m_strError;
    // The first record's five-character state; empty when the text is this layer's.
    std::string m_strState;
};

// Throws the diagnostics of the first of statement, connection and environment that has any.
[[noreturn]] void ThrowDiagnostics(SQLRETURN code, SQLHSTMT statement, SQLHDBC connection,
                                   SQLHENV environment, std::string_view fallback);

// Not copyable; used by one thread at a time. Recordsets built on it must not outlive it.
class CDatabase {
  public:
    // Open options. There is never a prompt: a connect string that does not connect throws.
    // The cursor library is accepted and not needed: recordsets are snapshots in memory.
    enum : unsigned { openReadOnly = 0x2, useCursorLib = 0x4, noOdbcDialog = 0x8 };

    CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    ~CDatabase();

    // `connect` may begin with "ODBC;". True when open; throws the driver's reasons otherwise.
    bool OpenEx(std::string_view connect, unsigned options = noOdbcDialog);
    void Close();
    bool IsOpen() const { return m_hdbc != SQL_NULL_HDBC; }
    // The connect string as given, without the "ODBC;" prefix.
    const std::string& GetConnect() const { return connect_; }

    // Runs a statement that returns no rows. Throws on failure.
    void ExecuteSQL(std::string_view sql);
    // Runs a script's statements in order: each ends with ";" at the end of a line; lines that
    // begin with "--" are comments. Throws at the first that fails, naming it.
    void ExecuteScript(std::string_view script);

    // With auto-commit off until CommitTrans or Rollback; false when the driver refuses.
    bool BeginTrans();
    bool CommitTrans();
    bool Rollback();
    bool InTransaction() const { return in_transaction_; }

    // The driver's name of its database system ("SQLite", "PostgreSQL", "Microsoft SQL
    // Server"); empty when closed.
    std::string GetDBMSName() const;
    // The data source's own name of an ODBC type (SQLGetTypeInfo's first row); empty when it
    // has none.
    std::string GetTypeName(SQLSMALLINT sql_type) const;
    // A connection attribute of the driver (integer valued); false when refused.
    bool SetConnectOption(SQLINTEGER attribute, SQLULEN value);

    // A new statement handle; throws when closed or refused. The caller frees it.
    SQLHSTMT AllocStatement() const;
    SQLHENV GetEnvironment() const { return environment_; }

    // The driver manager's connection handle, for the SET kit; null when closed. Owned here.
    SQLHDBC m_hdbc = SQL_NULL_HDBC;

  private:
    SQLHENV environment_ = SQL_NULL_HENV;
    std::string connect_;
    bool in_transaction_ = false;
};

}  // namespace gwodbc
