#include "common/odbc_connection.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/name_value_list.h"
#include "win32/message_box.h"

namespace fwd {
namespace {

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

bool Ok(int code) { return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct TypeName {
    const char* name;
    int code;
};
constexpr TypeName kTypeNames[] = {
    {"SQL_VARCHAR", 12},  {"SQL_DOUBLE", 8},     {"SQL_BIGINT", -5},  {"SQL_BINARY", -2},
    {"SQL_BIT", -7},      {"SQL_CHAR", 1},       {"SQL_DATE", 9},     {"SQL_DECIMAL", 3},
    {"SQL_FLOAT", 6},     {"SQL_INTEGER", 4},    {"SQL_LONGVARBINARY", -4},
    {"SQL_LONGVARCHAR", -1}, {"SQL_NUMERIC", 2}, {"SQL_REAL", 7},     {"SQL_SMALLINT", 5},
    {"SQL_TIME", 10},     {"SQL_TIMESTAMP", 11}, {"SQL_TINYINT", -6}, {"SQL_VARBINARY", -3},
};

// An ODBC 3 driver names its date and time types by the newer codes.
SQLSMALLINT TypeInfoCode(int code) {
    switch (code) {
        case SQL_DATE:
            return SQL_TYPE_DATE;
        case SQL_TIME:
            return SQL_TYPE_TIME;
        case SQL_TIMESTAMP:
            return SQL_TYPE_TIMESTAMP;
        default:
            return static_cast<SQLSMALLINT>(code);
    }
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

}  // namespace

int SqlTypeCode(std::string_view name) {
    for (const TypeName& t : kTypeNames)
        if (name == t.name) return t.code;
    return -999;
}

int SubstituteType(int code) {
    switch (code) {
        case 2:
        case 3:
        case 4:
        case 7:
            return 8;
        case 5:
        case -6:
        case -5:
            return 4;
        case 6:
            return 7;
        case 8:
            return 3;
        case 9:
        case 10:
            return 11;
        default:
            return code;
    }
}

CODBCStatement::~CODBCStatement() {
    if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

int CODBCStatement::Execute(std::string_view sql) { return owner_.ExecDirect(handle_, sql); }

int CODBCStatement::Execute(std::string_view sql, const std::vector<odbc::Parameter>& parameters) {
    if (handle_ == SQL_NULL_HSTMT) return SQL_ERROR;
    return odbc::ExecuteWithParameters(handle_, std::string(sql), parameters);
}

int CODBCStatement::Fetch() { return owner_.Fetch(handle_); }

int CODBCStatement::SetMaxRows(std::size_t rows) {
    if (handle_ == SQL_NULL_HSTMT) return SQL_ERROR;
    return SQLSetStmtAttr(handle_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(rows), 0);
}

int CODBCStatement::GetColumn(std::string& text, std::size_t size, int column) {
    return owner_.GetData(handle_, text, size, column);
}

void CODBCStatement::ShowError() { owner_.ShowError(handle_); }

CODBCConnection::CODBCConnection(WrapperVariant variant) : variant_(variant) {}

CODBCConnection::~CODBCConnection() { Disconnect(); }

SQLHENV CODBCConnection::GetEnvironment() {
    if (environment_ != SQL_NULL_HENV) return environment_;
    odbc::AllocateEnvironment(environment_);
    return environment_;
}

int CODBCConnection::Connect(std::string_view dsn, std::string_view user,
                             std::string_view password) {
    if (connected_) Disconnect();
    if (GetEnvironment() == SQL_NULL_HENV) return SQL_ERROR;
    // A handle kept from a failed attempt is reused, so that its diagnostics can still be read.
    if (connection_ == SQL_NULL_HDBC) {
        const SQLRETURN r = SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
        if (!Ok(r)) {
            connection_ = SQL_NULL_HDBC;
            return r;
        }
    }
    const std::string d(dsn), u(user), p(password);
    const SQLRETURN r =
        SQLConnect(connection_, Chars(d), static_cast<SQLSMALLINT>(d.size()), Chars(u),
                   static_cast<SQLSMALLINT>(u.size()), Chars(p), static_cast<SQLSMALLINT>(p.size()));
    if (Ok(r)) {
        connected_ = true;
        connect_string_ =
            odbc::ConnectStringItem("DSN", d) + ";" + odbc::ConnectStringItem("UID", u) + ";";
        if (variant_ == WrapperVariant::kUtility) password_ = p;
    }
    return r;
}

int CODBCConnection::DriverConnect(std::string_view connect_string) {
    if (connected_) Disconnect();
    if (GetEnvironment() == SQL_NULL_HENV) return SQL_ERROR;
    if (connection_ == SQL_NULL_HDBC &&
        !Ok(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
        connection_ = SQL_NULL_HDBC;
        return SQL_ERROR;
    }
    const std::string text(connect_string);
    SQLCHAR out[1024] = {};
    SQLSMALLINT out_length = 0;
    const SQLRETURN r = SQLDriverConnect(connection_, nullptr, Chars(text), SQL_NTS, out,
                                         sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    if (Ok(r)) {
        connected_ = true;
        connect_string_ = "DSN=;";
    }
    return r;
}

int CODBCConnection::Disconnect() {
    int r = SQL_SUCCESS;
    if (connection_ != SQL_NULL_HDBC) {
        if (connected_) r = SQLDisconnect(connection_);
        r = SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = SQL_NULL_HDBC;
    }
    connected_ = false;
    connect_string_.clear();
    password_.clear();
    if (environment_ != SQL_NULL_HENV) {
        r = SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = SQL_NULL_HENV;
    }
    return r;
}

int CODBCConnection::SetAutoCommit(bool on) {
    if (!connected_) return SQL_ERROR;
    return SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                             SQL_IS_UINTEGER);
}

int CODBCConnection::Commit() {
    if (!connected_) return SQL_ERROR;
    return SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT);
}

int CODBCConnection::Rollback() {
    if (!connected_) return SQL_ERROR;
    return SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
}

std::unique_ptr<CODBCStatement> CODBCConnection::NewStatement() {
    if (!connected_) return nullptr;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &handle))) return nullptr;
    return std::unique_ptr<CODBCStatement>(new CODBCStatement(*this, handle));
}

int CODBCConnection::ExecDirect(SQLHSTMT handle, std::string_view sql) {
    if (handle == SQL_NULL_HSTMT) return SQL_ERROR;
    SQLFreeStmt(handle, SQL_CLOSE);
    const std::string text(sql);
    return SQLExecDirect(handle, Chars(text), SQL_NTS);
}

int CODBCConnection::Fetch(SQLHSTMT handle) {
    if (handle == SQL_NULL_HSTMT) return SQL_ERROR;
    return SQLFetch(handle);
}

int CODBCConnection::GetData(SQLHSTMT handle, std::string& text, std::size_t size, int column) {
    if (handle == SQL_NULL_HSTMT) return SQL_ERROR;
    std::vector<char> buffer(std::max<std::size_t>(size, 1), '\0');
    SQLLEN length = 0;
    const SQLRETURN r = SQLGetData(handle, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR,
                                   buffer.data(), static_cast<SQLLEN>(buffer.size()), &length);
    if (Ok(r)) text = length == SQL_NULL_DATA ? std::string() : std::string(buffer.data());
    return r;
}

int CODBCConnection::GetError(SQLHSTMT handle, std::string& state, std::int32_t& native,
                              std::string& message) {
    const std::vector<odbc::Diagnostic> records =
        odbc::ReadDiagnostics(handle, connection_, environment_);
    if (records.empty()) return SQL_NO_DATA;
    state = records.front().state;
    native = records.front().native;
    message = records.front().message;
    return SQL_SUCCESS;
}

std::string CODBCConnection::ErrorText(SQLHSTMT handle) {
    const std::vector<odbc::Diagnostic> records =
        odbc::ReadDiagnostics(handle, connection_, environment_);
    std::string text;
    for (const odbc::Diagnostic& record : records) {
        text += record.message;
        if (variant_ == WrapperVariant::kReports) break;
    }
    return text;
}

void CODBCConnection::ShowError(SQLHSTMT handle) {
    const std::string text = ErrorText(handle);
    if (sink_)
        sink_(text);
    else
        win32::message_box(0, text, "", win32::kMbOk);
}

std::string CODBCConnection::GetConnectValue(std::string_view key) const {
    // The password is kept apart: it may hold ";" or "=".
    if (key == "PWD") return variant_ == WrapperVariant::kUtility ? password_ : std::string();
    return odbc::FindConnectValue(connect_string_, key).value_or(std::string());
}

std::vector<std::string> CODBCConnection::DataSources(std::vector<std::string>* descriptions) {
    std::vector<std::string> names;
    if (GetEnvironment() != SQL_NULL_HENV) odbc::ListDataSources(environment_, names, descriptions);
    return names;
}

std::string CODBCConnection::CatalogTableName(std::string_view name) {
    auto statement = NewStatement();
    if (!statement) return {};
    SQLCHAR type[] = "TABLE";
    if (!Ok(SQLTables(statement->GetHandle(), nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS)))
        return {};
    std::string table;
    while (Ok(statement->Fetch()))
        if (Ok(statement->GetColumn(table, 256, 3)) && SameName(table, name)) return table;
    return {};
}

bool CODBCConnection::ColumnExists(std::string_view table, std::string_view column) {
    const std::string spelling = CatalogTableName(table);
    auto statement = NewStatement();
    if (spelling.empty() || !statement) return false;
    if (!Ok(SQLColumns(statement->GetHandle(), nullptr, 0, nullptr, 0, Chars(spelling), SQL_NTS,
                       nullptr, 0)))
        return false;
    std::string name;
    while (Ok(statement->Fetch()))
        if (Ok(statement->GetColumn(name, 256, 4)) && SameName(name, column)) return true;
    return false;
}

int CODBCConnection::GetDataSourceTypeName(int code, std::string& name) {
    auto statement = NewStatement();
    if (!statement) return SQL_ERROR;
    const SQLRETURN r = SQLGetTypeInfo(statement->GetHandle(), TypeInfoCode(code));
    if (!Ok(r)) return r;
    const int fetched = statement->Fetch();
    if (Ok(fetched)) {
        statement->GetColumn(name, 128, 1);
        if (name == "sysname") name = "varchar";
    }
    return fetched;
}

int CODBCConnection::TranslateColumnType(std::string_view spec, std::string& type_text) {
    bool not_null = false;
    std::string_view rest = spec;
    if (variant_ == WrapperVariant::kReports) {
        const std::size_t bracket = rest.find('[');
        if (bracket != std::string_view::npos && bracket > 0) {
            not_null = true;
            rest = rest.substr(0, bracket);
        }
    }
    std::string_view suffix;
    const std::size_t paren = rest.find('(');
    if (paren != std::string_view::npos && paren > 0) {
        suffix = rest.substr(paren);
        rest = rest.substr(0, paren);
    }
    int code = SqlTypeCode(rest);
    if (code == -999) return -1;
    std::string name;
    int r = GetDataSourceTypeName(code, name);
    if (r != 0) {
        code = SubstituteType(code);
        r = GetDataSourceTypeName(code, name);
    }
    type_text = name;
    if (!(variant_ == WrapperVariant::kUtility && code == 8)) type_text += suffix;
    if (not_null) type_text += " NOT NULL";
    return r;
}

int CODBCConnection::TranslateColumnList(std::string_view columns, std::string& text) {
    const char separator = variant_ == WrapperVariant::kUtility ? ':' : ',';
    std::string joined;
    for (std::string_view entry : SplitText(columns, separator)) {
        entry = TrimLeft(entry);
        if (entry.empty()) continue;
        const std::size_t blank = entry.find(' ');
        const std::string_view column = entry.substr(0, blank);
        const std::string_view spec =
            blank == std::string_view::npos ? std::string_view() : TrimLeft(entry.substr(blank));
        std::string type;
        const int r = TranslateColumnType(spec, type);
        if (r < 0) return r;
        if (!joined.empty()) joined += ',';
        joined.append(column).append(" ").append(type);
    }
    text = std::move(joined);
    return 0;
}

int CODBCConnection::BuildCreateTable(std::string_view table, std::string_view columns,
                                      std::string& text) {
    std::string joined;
    const int r = TranslateColumnList(columns, joined);
    if (r < 0) return r;
    text = "CREATE TABLE " + std::string(table) + " (" + joined + ")";
    return 0;
}

int CODBCConnection::RunOnNewStatement(const std::string& sql) {
    auto statement = NewStatement();
    if (!statement) return SQL_ERROR;
    const int r = statement->Execute(sql);
    if (!Ok(r)) statement->ShowError();
    return r;
}

int CODBCConnection::CreateTable(std::string_view table, std::string_view columns,
                                 std::string_view constraints) {
    std::string text;
    const int r = BuildCreateTable(table, columns, text);
    if (r < 0) return r;
    if (!constraints.empty()) {
        text.pop_back();
        text.append(", ").append(constraints).append(")");
    }
    auto statement = NewStatement();
    if (!statement) return SQL_ERROR;
    const int result = statement->Execute(text);
    const bool failed = variant_ == WrapperVariant::kReports
                            ? result == SQL_ERROR || result == SQL_SUCCESS_WITH_INFO
                            : !Ok(result);
    if (failed) statement->ShowError();
    return result;
}

int CODBCConnection::AddColumn(std::string_view table, std::string_view column,
                               std::string_view spec) {
    std::string definition;
    if (TranslateColumnList(std::string(column) + " " + std::string(spec), definition) < 0)
        definition.clear();
    return RunOnNewStatement("alter table " + std::string(table) + " add " + definition);
}

}  // namespace fwd
