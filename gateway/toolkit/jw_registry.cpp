#include "jw_registry.h"

#include <cstdlib>

#include "jw_log.h"
#include "odbc/odbc.h"
#include "protect/protect.h"
#include "win32/environment.h"

bool JwRegistry::Connect(registry::Hive hive) {
    hive_ = hive;
    key_.reset();
    return true;
}

bool JwRegistry::Open(const std::string& key, unsigned) {
    if (!hive_ || !registry::key_exists(*hive_, key)) return false;
    key_ = key;
    return true;
}

void JwRegistry::Close() { key_.reset(); }

bool JwRegistry::GetValue(const char* name, DWORD& value) {
    if (!key_) return false;
    const auto read = registry::read_value(*hive_, *key_, name);
    if (!read || read->type != registry::Type::DWord || read->bytes.size() != 4) return false;
    value = DWORD(read->bytes[0]) | DWORD(read->bytes[1]) << 8 | DWORD(read->bytes[2]) << 16 |
            DWORD(read->bytes[3]) << 24;
    return true;
}

bool JwRegistry::GetValue(const char* name, std::string& value) {
    if (!key_) return false;
    auto read = registry::read_string(*hive_, *key_, name);
    if (!read) return false;
    if (expand_) {
        read = win32::expand_environment_strings(*read, 1024);
        if (!read) return false;
    }
    value = std::move(*read);
    return true;
}

bool JwRegistry::SetValue(const char* name, DWORD value) {
    return key_ && registry::write_integer(*hive_, *key_, name, value);
}

bool JwRegistry::SetValue(const char* name, const std::string& value) {
    return key_ && registry::write_string(*hive_, *key_, name, value);
}

bool JwRegistry::GetBooleanValue(const char* name, bool& value) {
    DWORD number = 0;
    if (!GetValue(name, number)) return false;
    value = number != 0;
    return true;
}

bool JwRegistry::SetBooleanValue(const char* name, bool value) {
    return SetValue(name, DWORD(value ? 1 : 0));
}

bool JwRegistry::GetValue(const char* name, DWORD& value, DWORD default_value) {
    if (GetValue(name, value)) return true;
    if (!SetValue(name, default_value)) return false;
    value = default_value;
    return true;
}

bool JwRegistry::GetValue(const char* name, std::string& value, const std::string& default_value) {
    if (GetValue(name, value)) return true;
    if (!SetValue(name, default_value)) return false;
    value = default_value;
    return true;
}

bool JwRegistry::GetBooleanValue(const char* name, bool& value, bool default_value) {
    if (GetBooleanValue(name, value)) return true;
    if (!SetBooleanValue(name, default_value)) return false;
    value = default_value;
    return true;
}

JwDatabaseUser::JwDatabaseUser(const char* registry_path, const char* database)
    : key_path_(std::string(registry_path ? registry_path : csVOSTRANE_REGISTRY_PATH) +
                pszDatabase),
      database_(database ? database : "") {}

bool JwDatabaseUser::bInitialise() {
    if (!registry_.Connect(registry::Hive::LocalMachine)) {
        JwLog::vJwBarf(__FILE__, __LINE__, "JwDatabaseUser::bInitialise Can't connect to registry");
        return false;
    }
    if (!registry_.Open(key_path_, JwRegistry::kQueryValue | JwRegistry::kSetValue)) {
        JwLog::vJwBarf(__FILE__, __LINE__,
                       "JwDatabaseUser::bInitialise Can't open key in Registry");
        return false;
    }
    return true;
}

bool JwDatabaseUser::GetValue(const char* name, std::string& value) {
    return registry_.GetValue(name, value);
}

// Values travel quoted when they hold ";" or braces, so that none adds or changes a key.
bool JwDatabaseUser::bGetODBCStringEx(std::string& connect) {
    connect.clear();
    std::string user;
    if (GetValue(pszUIDKey, user)) {
        if (!user.empty()) connect = odbc::ConnectStringItem("UID", user);
        std::string stored;
        if (GetValue(pszPASSWORDKey, stored)) {
            const auto password = csDecrypt(stored);
            if (!password) {
                connect.clear();
                JwLog::vJwBarf(__FILE__, __LINE__,
                               "JwDatabaseUser::bGetODBCStringEx Can't decrypt the password");
                return false;
            }
            connect += ";" + odbc::ConnectStringItem("PWD", *password);
        }
    }
    std::string source;
    if (!GetValue(pszDSNKey, source)) {
        connect.clear();
        JwLog::vJwBarf(__FILE__, __LINE__, "JwDatabaseUser::csGetODBCString() must have a DSN");
        return false;
    }
    connect += ";" + odbc::ConnectStringItem("DSN", source);
    return true;
}

bool JwDatabaseUser::bGetODBCString(std::string& connect) {
    std::string rest;
    const bool built = bGetODBCStringEx(rest);
    connect = "ODBC;" + (built ? rest : std::string());
    return built;
}

bool JwDatabaseUser::bSetPassword(const std::string& password) {
    const auto sealed = csEncrypt(password);
    if (!sealed || !registry_.SetValue(pszPASSWORDKey, *sealed)) {
        JwLog::vJwBarf(__FILE__, __LINE__, "ERROR JwDatabaseUser::bSetPassword");
        return false;
    }
    return true;
}

std::optional<std::string> JwDatabaseUser::csEncrypt(const std::string& password) {
    return protect::SealText(password);
}

std::optional<std::string> JwDatabaseUser::csDecrypt(const std::string& stored) {
    if (!protect::IsSealedText(stored)) return stored;
    return protect::OpenText(stored);
}

std::optional<std::string> JwExecSP::FirstCell(const std::string& statement, std::size_t max) {
    const SQLHSTMT handle = database_->AllocStatement();
    struct Free {
        SQLHSTMT handle;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
    } free_on_exit{handle};
    const auto check = [&](SQLRETURN code) {
        if (!SQL_SUCCEEDED(code))
            gwodbc::ThrowDiagnostics(code, handle, database_->m_hdbc, database_->GetEnvironment(),
                                     statement);
        return code;
    };
    check(SQLExecDirect(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())),
                        SQL_NTS));
    // A statement may give row counts before its rows (a procedure's own statements).
    SQLSMALLINT columns = 0;
    for (;;) {
        check(SQLNumResultCols(handle, &columns));
        if (columns > 0) break;
        const SQLRETURN more = SQLMoreResults(handle);
        if (more == SQL_NO_DATA) return std::nullopt;
        check(more);
    }
    const SQLRETURN fetched = SQLFetch(handle);
    if (fetched == SQL_NO_DATA) return std::nullopt;
    check(fetched);
    std::string cell(max + 1, '\0');
    SQLLEN length = 0;
    const SQLRETURN got =
        SQLGetData(handle, 1, SQL_C_CHAR, cell.data(), static_cast<SQLLEN>(cell.size()), &length);
    if (got == SQL_NO_DATA) return std::string();
    check(got);
    if (length == SQL_NULL_DATA) return std::string();
    cell.resize(length == SQL_NO_TOTAL ? max : std::min<std::size_t>(std::size_t(length), max));
    return cell;
}

long JwExecSP::lExecuteSP(const std::string& statement, long* result) {
    const auto cell = FirstCell(statement, 64);
    const long value = cell ? std::strtol(cell->c_str(), nullptr, 10) : 0;
    if (result) *result = value;
    return value;
}

bool JwExecSP::bExecuteSP(const std::string& statement, std::string& result) {
    result.clear();
    const auto cell = FirstCell(statement, 255);
    if (!cell) return false;
    result = *cell;
    return true;
}

void JwExecSP::vExecuteSP(const std::string& statement) { database_->ExecuteSQL(statement); }
