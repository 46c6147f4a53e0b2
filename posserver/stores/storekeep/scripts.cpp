#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "com/com.h"
#include "dstoreU/dstoreU.h"
#include "odbc/odbc.h"
#include "registry/registry.h"
#include "storekeep/storekeep.h"
#include "win32/file_names.h"
#include "win32/profile_file.h"

namespace storekeep {
namespace {

using registry::Hive;

constexpr EStatus kFileMissing = 0x4100A, kDatabaseFailure = 0x4101E, kOutOfMemory = 0x41011,
                  kRegistryOpen = 0x41021, kRegistryRead = 0x41022, kFileDelete = 0x41037;

std::atomic<bool> g_staging_report = true;

bool ValidStore(const std::string& store) { return IsStoreName(com::ToUtf16(store)); }

// A searched statement that touched no row reports no data, and still ran.
bool Ran(SQLRETURN rc) { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }

std::string Path(const std::string& windows_path) { return win32::map_file_name(windows_path); }

std::string DbmsError(SQLSMALLINT type, SQLHANDLE handle) {
    odbc::Diagnostic record;
    if (!SQL_SUCCEEDED(odbc::ReadDiagnostic(type, handle, 1, record))) return {};
    return "Error returned by DBMS is :" + std::to_string(record.native) +
           record.message.substr(0, 511);
}

std::string Replace(const std::string& line, const std::string& store) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t found; (found = line.find("@store@", at)) != std::string::npos;) {
        out.append(line, at, found - at);
        out += store;
        at = found + 7;
    }
    out.append(line, at);
    return out;
}

EStatus CopyScriptTemplate(const std::string& store, const std::string& source,
                           const std::string& destination) {
    std::ifstream in(Path(source), std::ios::binary);
    if (!in) {
        if (g_staging_report) {
            ShowStoreError("The file to be operated upon was not found",
                           "Make sure the files exists and has necessary access permissions");
            LogStoreError(kFileMissing, "Unable to open the file: " + source);
        }
        return kFileMissing;
    }
    std::ofstream out(Path(destination), std::ios::binary | std::ios::trunc);
    if (!out) {
        if (g_staging_report) {
            ShowStoreError("Unable to create the file",
                           "Please make sure that you have necessary access permissions and space");
            LogStoreError(kFileMissing, "Unable to create the file: " + destination);
        }
        return kFileMissing;
    }
    for (std::string line; std::getline(in, line);) out << Replace(line, store) << '\n';
    return out ? kStatusSuccess : kFileMissing;
}

bool MakeFolder(const std::string& folder) {
    const std::string path = Path(folder);
    std::error_code error;
    if (::mkdir(path.c_str(), 0700) == 0 || std::filesystem::is_directory(path, error)) return true;
    if (g_staging_report) {
        ShowStoreError("Unable to create the directory",
                       "Please make sure that you have sufficient permissions");
        LogStoreError(0x50218, "Unable to create the directory: " + folder);
    }
    return false;
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(Path(path), error);
}

EStatus RemoveFile(const std::string& file) {
    std::error_code error;
    if (std::filesystem::remove(Path(file), error)) return kStatusSuccess;
    if (g_staging_report) {
        ShowStoreError("The file to be operated upon was not found",
                       "Make sure the files exists and has necessary access permissions");
        LogStoreError(kFileDelete, "Unable to delete the file: " + file);
    }
    return kFileDelete;
}

EStatus RemoveFolder(const std::string& folder) {
    if (::rmdir(Path(folder).c_str()) == 0) return kStatusSuccess;
    if (g_staging_report) {
        ShowStoreError("Unable to read the directory",
                       "Please make sure that the directory exists and is not read-only");
        LogStoreError(0x50216, "Unable to delete the directory: " + folder);
    }
    return kFileMissing;
}

// The dbms.ini section of the connection's DBMS: the script of the kind and its delimiter.
EStatus GetScriptInfo(SQLHDBC connection, const std::string& store, ScriptKind kind, bool report,
                      std::string& script, std::string& delimiter) {
    SQLCHAR name[257] = {}, version[33] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) {
        if (report) {
            ShowStoreError("Unable to get the DBMS name for the DSN", " ");
            LogStoreError(0x50002, "Unable to get the DBMS name for the DSN");
        }
        return kDatabaseFailure;
    }
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_VER, version, sizeof version, &length))) {
        if (report) {
            ShowStoreError("Unable to get the DBMS version", " ");
            LogStoreError(0x50003, "Unable to get the DBMS version");
        }
        return kDatabaseFailure;
    }
    if (!registry::key_exists(Hive::LocalMachine, kProductKey)) {
        ShowStoreError("Unable to open the registry",
                       "Please make sure that you have necessary registry access permissions");
        LogStoreError(kRegistryOpen, "Unable to open the registry: HKLM\\Software\\Kestrane\\mTIL");
        return kRegistryOpen;
    }
    const auto main_dir = registry::read_string(Hive::LocalMachine, kProductKey, "MainDir");
    if (!main_dir) {
        ShowStoreError("Unable to read from the registry",
                       "Please make sure that you have necessary registry access permissions");
        LogStoreError(kRegistryRead,
                      "Unable to read from the registry: HKLM\\Software\\Kestrane\\mTIL\\MainDir");
        return kRegistryRead;
    }
    const std::string ini = Path(*main_dir + "stores\\" + store + "\\sqlscripts\\dbms.ini");
    const std::string section(reinterpret_cast<const char*>(name));
    auto value = [&](const char* key) {
        return win32::get_private_profile_string(section, key, "", 512, ini);
    };
    const char* script_key = kind == ScriptKind::kInstall     ? "InstallScript"
                             : kind == ScriptKind::kUninstall ? "UnInstallScript"
                                                              : "RemoveScript";
    const std::pair<const char*, const char*> checks[] = {
        {"ScriptPath", "SQL Script Path is invalid"},
        {"Version", "Version info is invalid"},
        {script_key, kind == ScriptKind::kInstall     ? "InstallScript path is invalid"
                     : kind == ScriptKind::kUninstall ? "UnInstallScript path is invalid"
                                                      : "RemoveScript path is invalid"},
        {"Delimiter", "Delimiter is invalid"}};
    for (auto [key, text] : checks) {
        if (value(key).empty()) {
            if (report) LogStoreError(kStatusInvalidArgument, text);
            return kStatusInvalidArgument;
        }
    }
    script = *main_dir + value("ScriptPath") + value(script_key);
    delimiter = value("Delimiter");
    return kStatusSuccess;
}

}  // namespace

std::vector<std::string> SplitStatements(std::string_view script, std::string_view delimiter) {
    std::vector<std::string> statements;
    const std::string end = std::string(delimiter) + "\n";
    std::string statement;
    while (!script.empty()) {
        const std::size_t line_end = script.find('\n');
        std::string line(
            script.substr(0, line_end == std::string_view::npos ? script.size() : line_end + 1));
        script.remove_prefix(line.size());
        // Files from Windows end their lines in CR LF.
        if (line.ends_with("\r\n")) line.erase(line.size() - 2, 1);
        // A last line without its line feed cannot hold the delimiter and its line feed.
        const std::size_t at = delimiter.empty() ? std::string::npos : line.find(end);
        if (at == std::string::npos) {
            statement += line;
            continue;
        }
        statement += line.substr(0, at);
        if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
            statements.push_back(statement);
        }
        statement.clear();
    }
    return statements;
}

bool CMyDB::Connect(const std::string& dsn, const std::string& uid, const std::string& pwd) {
    Close();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc))) {
        LogStoreError(0x50001, DbmsError(SQL_HANDLE_ENV, m_henv));
        Close();
        return false;
    }
    const SQLRETURN rc =
        SQLConnect(m_hdbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)uid.c_str(), SQL_NTS,
                   (SQLCHAR*)pwd.c_str(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        LogStoreError(0x50001, DbmsError(SQL_HANDLE_DBC, m_hdbc));
        ShowStoreError("Unable to connect to the DSN",
                       "Please make sure that the data source name, login id and password you "
                       "entered are correct");
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
        Close();
        return false;
    }
    return true;
}

void CMyDB::Close() {
    if (m_hdbc != SQL_NULL_HDBC) {
        SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
    }
    if (m_henv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
    }
}

bool CMyDB::Execute(const std::string& sql, const std::vector<std::string>& parameters) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &statement))) {
        LogStoreError(kOutOfMemory, "Unable to allocate memory for statement handle");
        return false;
    }
    std::vector<odbc::Parameter> bound;
    for (const std::string& text : parameters) bound.push_back({odbc::ParameterType::kText, text, false});
    const bool ok = Ran(odbc::ExecuteWithParameters(statement, sql, bound));
    if (!ok) {
        ShowStoreError("Unable to execute a SQL statement", " ");
        LogStoreError(0x50001, "Unable to execute the statement: " + sql + "\n" +
                                   DbmsError(SQL_HANDLE_STMT, statement));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return ok;
}

EStatus RunScript(SQLHDBC connection, const std::string& path, const std::string& delimiter,
                  bool stop_on_error, bool report) {
    std::ifstream in(Path(path), std::ios::binary);
    if (!in) {
        if (report) {
            ShowStoreError("The file to be operated upon was not found",
                           "Make sure the files exists and has necessary access permissions");
            LogStoreError(kFileMissing, "File not found: " + path);
        }
        return kFileMissing;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) {
        if (report) LogStoreError(kOutOfMemory, "Unable to allocate memory for SQl stmt");
        return kDatabaseFailure;
    }
    EStatus result = kStatusSuccess;
    for (const std::string& sql : SplitStatements(text, delimiter)) {
        SQLFreeStmt(statement, SQL_CLOSE);
        if (Ran(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS)) ||
            !stop_on_error) {
            continue;
        }
        if (report) {
            std::string log = "Unable to execute the SQL statement: " + sql;
            if (std::string error = DbmsError(SQL_HANDLE_STMT, statement); !error.empty()) {
                log += "\n" + error;
            }
            LogStoreError(0x50001, log);
            ShowStoreError("Unable to execute a SQL statement", " ");
        }
        result = kDatabaseFailure;
        break;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return result;
}

EStatus ExecuteScript(CMyDB* db, const std::string& store, ScriptKind kind, bool report) {
    if (!db || store.empty() || !ValidStore(store)) {
        LogStoreError(kStatusInvalidArgument, !db ? "NULL DB passed" : "NULL store name passed");
        return kStatusInvalidArgument;
    }
    if (db->m_hdbc == SQL_NULL_HDBC) {
        LogStoreError(kStatusInvalidArgument, "NULL DB connection");
        return kDatabaseFailure;
    }
    std::string script, delimiter;
    EStatus status = GetScriptInfo(db->m_hdbc, store, kind, report, script, delimiter);
    if (status != kStatusSuccess) return kind == ScriptKind::kInstall ? status : kStatusSuccess;
    const bool stop = kind == ScriptKind::kInstall || (kind == ScriptKind::kUninstall && report);
    status = RunScript(db->m_hdbc, script, delimiter, stop, report);
    return kind == ScriptKind::kInstall ? status : kStatusSuccess;
}

EStatus StageStoreScripts(const std::string& store) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string main_dir = CConfig().GetMainDir();
    const std::string folder = main_dir + "stores\\" + store + "\\SQLScripts\\";
    if (!MakeFolder(main_dir + "stores") || !MakeFolder(main_dir + "stores\\" + store) ||
        !MakeFolder(folder)) {
        return kFileMissing;
    }
    const std::string templates = main_dir + "template\\SQLScripts\\";
    if (Exists(folder + "dbms.ini")) return kStatusSuccess;
    if (EStatus s = CopyScriptTemplate(store, templates + "dbms.ini", folder + "dbms.ini"); s != kStatusSuccess) {
        return s;
    }
    if (Exists(folder + "SQLSvr")) return kStatusSuccess;
    if (!MakeFolder(folder + "SQLSvr")) return kFileMissing;
    for (const char* name : {"install", "uninstall", "remove"}) {
        EStatus s = CopyScriptTemplate(store, templates + "SQLSvr\\" + name + ".sqt",
                                       folder + "SQLSvr\\" + name + ".sql");
        if (s != kStatusSuccess) return s;
    }
    return kStatusSuccess;
}

EStatus UnstageStoreScripts(const std::string& store, bool report) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string main_dir = CConfig().GetMainDir();
    const std::string folder = main_dir + "stores\\" + store + "\\SQLScripts\\";
    g_staging_report = report;
    EStatus status = kStatusSuccess;
    for (const char* name : {"install.sql", "uninstall.sql", "remove.sql"}) {
        if (status == kStatusSuccess) status = RemoveFile(folder + "SQLSvr\\" + name);
    }
    if (status == kStatusSuccess) status = RemoveFolder(folder + "SQLSvr");
    if (status == kStatusSuccess) status = RemoveFile(folder + "dbms.ini");
    if (status == kStatusSuccess) status = RemoveFolder(folder);
    if (status == kStatusSuccess && !DeleteDirectoryTree(main_dir + "stores\\" + store)) {
        status = kFileMissing;
    }
    g_staging_report = true;
    return status;
}

EStatus SeedStanNum(CMyDB* db, const std::string& store) {
    if (!db || !ValidStore(store)) {
        LogStoreError(kStatusInvalidArgument, !db ? "NULL DB passed" : "NULL store name passed");
        return kStatusInvalidArgument;
    }
    if (db->m_hdbc == SQL_NULL_HDBC) {
        LogStoreError(kStatusInvalidArgument, "NULL DB connection");
        return kDatabaseFailure;
    }
    return db->Execute("insert into " + store + "_stan_num values (0)") ? kStatusSuccess
                                                                        : kDatabaseFailure;
}

EStatus SetupStoreDatabase(CMyDB* db, const std::string& store, int type) {
    if (store.empty() || !ValidStore(store)) {
        LogStoreError(kStatusInvalidArgument, "Invalid Store name");
        return kStatusInvalidArgument;
    }
    std::string dsn, uid, pwd;
    if (EStatus s = CConfig().GetDSNInfo(store, dsn, uid, pwd); s != kStatusSuccess) return s;
    if (type == 1) {
        ExecuteScript(db, store, ScriptKind::kUninstall, false);
        UnstageStoreScripts(store, false);
        EStatus s = StageStoreScripts(store);
        if (s == kStatusSuccess) s = ExecuteScript(db, store, ScriptKind::kInstall, true);
        if (s == kStatusSuccess) s = SeedStanNum(db, store);
        return s;
    }
    if (type == -1) {
        EStatus s = ExecuteScript(db, store, ScriptKind::kUninstall, false);
        if (s == kStatusSuccess) s = UnstageStoreScripts(store, true);
        return s;
    }
    LogStoreError(kStatusInvalidArgument, "Invalid type(must be INSTALL/UNINSTALL only)");
    return kStatusInvalidArgument;
}

bool ClearStoreTables(CMyDB* db, const std::string& store) {
    if (!db || !ValidStore(store)) return false;
    for (const char* suffix :
         {"mtt", "topaque", "tid", "certs", "troots", "privkeys", "batch", "cardtotal"}) {
        const std::string sql = "DELETE FROM " + store + "_" + suffix;
        if (!db->Execute(sql)) {
            LogStoreError(0x50001, "Unable to execute the statement: " + sql);
            return false;
        }
    }
    return db->Execute("UPDATE " + store + "_stan_num SET nstan = 0");
}

bool InsertTerminalIds(CMyDB* db, const std::string& store, const std::string& acquirer,
                       const std::vector<std::string>& ids) {
    if (!db || !ValidStore(store)) return false;
    const std::string sql = "insert into " + store + "_tid values (?, NULL, ?)";
    for (const std::string& id : ids) {
        if (!db->Execute(sql, {id.substr(0, 31), acquirer.substr(0, 31)})) return false;
    }
    return true;
}

bool DeleteDirectoryTree(const std::string& folder) {
    const std::string path = Path(folder);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        const std::string name = folder + "\\" + entry.path().filename().string();
        if (entry.is_directory() && !entry.is_symlink()) {
            if (!DeleteDirectoryTree(name)) {
                LogStoreError(0x50216, "Unable to delete the directory: " + name);
                return false;
            }
        } else if (!std::filesystem::remove(entry.path(), error)) {
            LogStoreError(0x50217, "Unable to delete the file: " + name);
            return false;
        }
    }
    return std::filesystem::remove(path, error);
}

}  // namespace storekeep
