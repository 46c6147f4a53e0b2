#include "odbc/odbc.h"

#include <algorithm>

namespace odbc {

int ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle, int number, Diagnostic& record) {
    if (handle == SQL_NULL_HANDLE) return SQL_INVALID_HANDLE;
    SQLCHAR state[6] = {};
    SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(handle_type, handle, static_cast<SQLSMALLINT>(number),
                                      state, &native, text, sizeof text, &length);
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
