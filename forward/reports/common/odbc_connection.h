#pragma once
// The desktop programs' direct ODBC connection: texts in, columns out as text, tables made from a
// portable column list whose types the data source names. One class serves both programs; the
// variant chosen at construction gives the report program's rules or the database utility's:
//
//                       kReports                         kUtility
//   connect string      DSN and UID                      DSN, UID and PWD
//   error display       the first record's message       every record's message, joined
//   column lists        "," entries, "[NOTNULL]" marker   ":" entries, none
//   DOUBLE columns      keep their size suffix           lose it
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "odbc/odbc.h"

namespace fwd {

enum class WrapperVariant { kReports, kUtility };

// SQL type codes by name, -999 for an unknown name; the substitute tried when a data source has
// no type of a code.
int SqlTypeCode(std::string_view name);
int SubstituteType(int code);

class CODBCConnection;

// One statement handle; made by CODBCConnection::NewStatement, which it must not outlive.
class CODBCStatement {
  public:
    CODBCStatement(const CODBCStatement&) = delete;
    CODBCStatement& operator=(const CODBCStatement&) = delete;
    ~CODBCStatement();

    int Execute(std::string_view sql);
    // The values bound to the text's "?" markers in order.
    int Execute(std::string_view sql, const std::vector<odbc::Parameter>& parameters);
    int Fetch();
    // A query run after this gives at most `rows` rows (0: all), where the driver can stop early.
    int SetMaxRows(std::size_t rows);
    // The 1-based column as text into a cleared buffer of `size` bytes (at most size - 1 read);
    // NULL reads empty. The text is set only on 0 or 1.
    int GetColumn(std::string& text, std::size_t size, int column);
    int GetColumnText(int column, std::string& text) { return GetColumn(text, 1024, column); }
    void ShowError();
    SQLHSTMT GetHandle() const { return handle_; }

  private:
    friend class CODBCConnection;
    CODBCStatement(CODBCConnection& owner, SQLHSTMT handle) : owner_(owner), handle_(handle) {}

    CODBCConnection& owner_;
    SQLHSTMT handle_;
};

class CODBCConnection {
  public:
    explicit CODBCConnection(WrapperVariant variant);
    CODBCConnection(const CODBCConnection&) = delete;
    CODBCConnection& operator=(const CODBCConnection&) = delete;
    ~CODBCConnection();

    WrapperVariant Variant() const { return variant_; }

    // Allocated on first use.
    SQLHENV GetEnvironment();
    int Connect(std::string_view dsn, std::string_view user, std::string_view password);
    // A connection by a driver connect string ("DRIVER=...;Database=..."), for fixtures that lay
    // out no data source; the connect string keeps only "DSN=;".
    int DriverConnect(std::string_view connect_string);
    int Disconnect();
    int Close() { return Disconnect(); }
    bool IsConnected() const { return connected_; }
    // The driver manager's handle of the connection, for the report engine's logon.
    SQLHDBC GetConnectionHandle() const { return connection_; }
    // Batches of inserts commit together: with auto-commit off, Commit ends each batch.
    int SetAutoCommit(bool on);
    int Commit();
    int Rollback();

    // None when no handle can be had.
    std::unique_ptr<CODBCStatement> NewStatement();
    void FreeStatement(std::unique_ptr<CODBCStatement> statement) { statement.reset(); }

    int ExecDirect(SQLHSTMT handle, std::string_view sql);
    int Fetch(SQLHSTMT handle);
    int GetData(SQLHSTMT handle, std::string& text, std::size_t size, int column);
    int GetError(SQLHSTMT handle, std::string& state, std::int32_t& native, std::string& message);

    // The error text of the statement (none: of the connection) by the variant's rule, given to
    // the error sink; ShowConnectionError after a failed Connect.
    std::string ErrorText(SQLHSTMT handle);
    void ShowError(SQLHSTMT handle);
    void ShowConnectionError() { ShowError(SQL_NULL_HSTMT); }
    // Where shown errors go; by default a plain message box.
    void SetErrorSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    // "DSN", "UID" and, in the utility's variant, "PWD" of the last successful Connect; empty
    // after Disconnect.
    std::string GetConnectValue(std::string_view key) const;
    std::string GetDataSourceName() const { return GetConnectValue("DSN"); }
    // The names of every data source the driver manager reports, and their descriptions.
    std::vector<std::string> DataSources(std::vector<std::string>* descriptions = nullptr);

    // The catalogue's spelling of a table, matched without regard to case; empty when it has
    // none. Data sources fold unquoted names differently, so the catalogue decides.
    std::string CatalogTableName(std::string_view name);
    bool TableExists(std::string_view name) { return !CatalogTableName(name).empty(); }
    bool ColumnExists(std::string_view table, std::string_view column);

    int GetDataSourceTypeName(int code, std::string& name);
    int TranslateColumnType(std::string_view spec, std::string& type_text);
    int TranslateColumnList(std::string_view columns, std::string& text);
    int BuildCreateTable(std::string_view table, std::string_view columns, std::string& text);
    int CreateTable(std::string_view table, std::string_view columns,
                    std::string_view constraints = {});
    int AddColumn(std::string_view table, std::string_view column, std::string_view spec);

  private:
    int RunOnNewStatement(const std::string& sql);

    WrapperVariant variant_;
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::string connect_string_, password_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace fwd
