#include "odbc/odbc.h"

#include <strings.h>

#include <algorithm>

namespace odbc {

SQLRETURN AllocateEnvironment(SQLHENV& environment) {
    environment = SQL_NULL_HENV;
    SQLHENV handle = SQL_NULL_HENV;
    SQLRETURN r = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle);
    if (!SQL_SUCCEEDED(r)) return r;
    r = SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(r)) {
        SQLFreeHandle(SQL_HANDLE_ENV, handle);
        return r;
    }
    environment = handle;
    return r;
}

std::string ConnectStringValue(std::string_view value) {
    const bool plain = value.find_first_of(";{}") == std::string_view::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain) return std::string(value);
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    return braced + "}";
}

std::string ConnectStringItem(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + ConnectStringValue(value);
}

std::optional<std::string> FindConnectValue(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        const std::size_t semicolon = text.find(';', at);
        if (equals == std::string_view::npos || semicolon < equals) {
            // An item without "=" names no key.
            if (semicolon == std::string_view::npos) break;
            at = semicolon + 1;
            continue;
        }
        std::string_view name = text.substr(at, equals - at);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        std::string value;
        std::size_t next = equals + 1;
        if (next < text.size() && text[next] == '{') {
            ++next;
            while (next < text.size()) {
                if (text[next] == '}') {
                    if (next + 1 < text.size() && text[next + 1] == '}') {
                        value += '}';
                        next += 2;
                        continue;
                    }
                    ++next;
                    break;
                }
                value += text[next++];
            }
            next = text.find(';', next);
        } else {
            const std::size_t end = text.find(';', next);
            value =
                std::string(text.substr(next, end == std::string_view::npos ? end : end - next));
            next = end;
        }
        if (name.size() == key.size() && ::strncasecmp(name.data(), key.data(), key.size()) == 0)
            return value;
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return std::nullopt;
}

int ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle, int number, Diagnostic& record) {
    if (handle == SQL_NULL_HANDLE) return SQL_INVALID_HANDLE;
    SQLCHAR state[6] = {};
    SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(handle_type, handle, static_cast<SQLSMALLINT>(number), state,
                                      &native, text, sizeof text, &length);
    if (SQL_SUCCEEDED(r)) {
        record.state = reinterpret_cast<const char*>(state);
        record.native = native;
        record.message = reinterpret_cast<const char*>(text);
    }
    return r;
}

std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT handle_type, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    for (int number = 1;; ++number) {
        Diagnostic record;
        if (!SQL_SUCCEEDED(ReadDiagnostic(handle_type, handle, number, record))) break;
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<Diagnostic> ReadDiagnostics(SQLHSTMT statement, SQLHDBC connection,
                                        SQLHENV environment) {
    std::vector<Diagnostic> records;
    if (statement != SQL_NULL_HSTMT) records = ReadDiagnostics(SQL_HANDLE_STMT, statement);
    if (records.empty() && connection != SQL_NULL_HDBC)
        records = ReadDiagnostics(SQL_HANDLE_DBC, connection);
    if (records.empty() && environment != SQL_NULL_HENV)
        records = ReadDiagnostics(SQL_HANDLE_ENV, environment);
    return records;
}

bool ListDataSources(SQLHENV environment, std::vector<std::string>& names,
                     std::vector<std::string>* descriptions) {
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {}, description[256] = {};
        SQLSMALLINT name_length = 0, description_length = 0;
        const SQLRETURN r = SQLDataSources(environment, direction, name, sizeof name, &name_length,
                                           description, sizeof description, &description_length);
        if (r == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(r)) return false;
        names.emplace_back(reinterpret_cast<const char*>(name));
        if (descriptions) descriptions->emplace_back(reinterpret_cast<const char*>(description));
        direction = SQL_FETCH_NEXT;
    }
}

SQLRETURN BindParameter(SQLHSTMT statement, SQLUSMALLINT number, ParameterType type,
                        const std::string* text, SQLLEN& length) {
    if (!text) {
        length = SQL_NULL_DATA;
        return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                                nullptr, 0, &length);
    }
    length = static_cast<SQLLEN>(text->size());
    const std::size_t point = text->find('.');
    const auto scale = static_cast<SQLSMALLINT>(
        type == ParameterType::kNumber && point != std::string::npos ? text->size() - point - 1
                                                                     : 0);
    const SQLSMALLINT sql_type = type == ParameterType::kNumber      ? SQL_DECIMAL
                                 : type == ParameterType::kTimestamp ? SQL_TYPE_TIMESTAMP
                                                                     : SQL_VARCHAR;
    const SQLULEN size = std::max<SQLULEN>(text->size(), 1);
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type, size, scale,
                            const_cast<char*>(text->c_str()), length, &length);
}

SQLRETURN ExecuteWithParameters(SQLHSTMT statement, const std::string& sql,
                                const std::vector<Parameter>& parameters) {
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    SQLCHAR* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str()));
    if (parameters.empty()) return SQLExecDirect(statement, text, SQL_NTS);
    SQLRETURN r = SQLPrepare(statement, text, SQL_NTS);
    if (!SQL_SUCCEEDED(r)) return r;
    std::vector<SQLLEN> lengths(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Parameter& p = parameters[i];
        r = BindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), p.type,
                          p.null ? nullptr : &p.text, lengths[i]);
        if (!SQL_SUCCEEDED(r)) return r;
    }
    return SQLExecute(statement);
}

}  // namespace odbc
