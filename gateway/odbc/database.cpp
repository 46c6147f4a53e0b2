#include "odbc/database.h"

#include <strings.h>

#include <vector>

#include "odbc/odbc.h"

namespace gwodbc {
namespace {

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

}  // namespace

CDBException::CDBException(SQLRETURN code, std::string error, std::string state)
    : m_nRetCode(code), m_strError(std::move(error)), m_strState(std::move(state)) {}

void ThrowDiagnostics(SQLRETURN code, SQLHSTMT statement, SQLHDBC connection, SQLHENV environment,
                      std::string_view fallback) {
    const std::vector<odbc::Diagnostic> records =
        odbc::ReadDiagnostics(statement, connection, environment);
    std::string text;
    for (const odbc::Diagnostic& record : records) text += record.message + "\n";
    if (text.empty()) text = std::string(fallback) + "\n";
    throw CDBException(code, std::move(text), records.empty() ? std::string() : records[0].state);
}

CDatabase::CDatabase() = default;

CDatabase::~CDatabase() { Close(); }

bool CDatabase::OpenEx(std::string_view connect, unsigned options) {
    Close();
    if (connect.size() >= 5 && ::strncasecmp(connect.data(), "ODBC;", 5) == 0)
        connect.remove_prefix(5);
    SQLRETURN r = odbc::AllocateEnvironment(environment_);
    if (!SQL_SUCCEEDED(r)) throw CDBException(r, "The ODBC environment cannot be made.\n");
    SQLHDBC handle = SQL_NULL_HDBC;
    r = SQLAllocHandle(SQL_HANDLE_DBC, environment_, &handle);
    if (!SQL_SUCCEEDED(r)) {
        try {
            ThrowDiagnostics(r, SQL_NULL_HSTMT, SQL_NULL_HDBC, environment_,
                             "No connection handle.");
        } catch (...) {
            Close();
            throw;
        }
    }
    if (options & openReadOnly)
        SQLSetConnectAttr(handle, SQL_ATTR_ACCESS_MODE,
                          reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), SQL_IS_UINTEGER);
    const std::string text(connect);
    SQLCHAR out[1024] = {};
    SQLSMALLINT out_length = 0;
    r = SQLDriverConnect(handle, nullptr, Chars(text), SQL_NTS, out, sizeof out, &out_length,
                         SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        try {
            ThrowDiagnostics(r, SQL_NULL_HSTMT, handle, environment_, "The data source refused.");
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, handle);
            Close();
            throw;
        }
    }
    m_hdbc = handle;
    connect_ = text;
    return true;
}

void CDatabase::Close() {
    if (m_hdbc != SQL_NULL_HDBC) {
        if (in_transaction_) Rollback();
        SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
    }
    if (environment_ != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = SQL_NULL_HENV;
    }
    connect_.clear();
    in_transaction_ = false;
}

SQLHSTMT CDatabase::AllocStatement() const {
    if (m_hdbc == SQL_NULL_HDBC) throw CDBException(SQL_ERROR, "The database is not open.\n");
    SQLHSTMT statement = SQL_NULL_HSTMT;
    const SQLRETURN r = SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &statement);
    if (!SQL_SUCCEEDED(r))
        ThrowDiagnostics(r, SQL_NULL_HSTMT, m_hdbc, environment_, "No statement handle.");
    return statement;
}

void CDatabase::ExecuteSQL(std::string_view sql) {
    const SQLHSTMT statement = AllocStatement();
    const std::string text(sql);
    const SQLRETURN r = SQLExecDirect(statement, Chars(text), SQL_NTS);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        try {
            ThrowDiagnostics(r, statement, m_hdbc, environment_, "The statement failed.");
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            throw;
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

void CDatabase::ExecuteScript(std::string_view script) {
    std::string statement;
    std::size_t at = 0;
    while (at < script.size()) {
        std::size_t end = script.find('\n', at);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        std::string_view trimmed = line;
        while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
        if (trimmed.empty() || trimmed.starts_with("--")) continue;
        statement += std::string(line) + "\n";
        if (line.back() != ';') continue;
        statement.resize(statement.size() - 2);
        try {
            ExecuteSQL(statement);
        } catch (CDBException& e) {
            e.m_strError = statement + ": " + e.m_strError;
            throw;
        }
        statement.clear();
    }
    if (statement.find_first_not_of(" \n") != std::string::npos) ExecuteSQL(statement);
}

bool CDatabase::BeginTrans() {
    if (m_hdbc == SQL_NULL_HDBC || in_transaction_) return false;
    if (!SetConnectOption(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF)) return false;
    in_transaction_ = true;
    return true;
}

bool CDatabase::CommitTrans() {
    if (!in_transaction_) return false;
    const bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_COMMIT));
    if (ok) {
        in_transaction_ = false;
        SetConnectOption(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
    }
    return ok;
}

bool CDatabase::Rollback() {
    if (!in_transaction_) return false;
    const bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK));
    // Left in a transaction the connection would hold its locks; auto-commit goes back on either
    // way.
    in_transaction_ = false;
    SetConnectOption(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
    return ok;
}

std::string CDatabase::GetDBMSName() const {
    if (m_hdbc == SQL_NULL_HDBC) return {};
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
    return reinterpret_cast<const char*>(name);
}

std::string CDatabase::GetTypeName(SQLSMALLINT sql_type) const {
    if (m_hdbc == SQL_NULL_HDBC) return {};
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &statement))) return {};
    std::string name;
    if (SQL_SUCCEEDED(SQLGetTypeInfo(statement, sql_type)) && SQL_SUCCEEDED(SQLFetch(statement))) {
        SQLCHAR text[256] = {};
        SQLLEN length = 0;
        if (SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length)) &&
            length != SQL_NULL_DATA)
            name = reinterpret_cast<const char*>(text);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return name;
}

bool CDatabase::SetConnectOption(SQLINTEGER attribute, SQLULEN value) {
    if (m_hdbc == SQL_NULL_HDBC) return false;
    return SQL_SUCCEEDED(
        SQLSetConnectAttr(m_hdbc, attribute, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER));
}

}  // namespace gwodbc
