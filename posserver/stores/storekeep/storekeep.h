#pragma once
// Store management: a store is a registry subtree below the product's Stores key (from an
// acquirer file), tables in its ODBC data source (from the install script dbms.ini names for
// the DBMS) and folders below MainDir. Every failure is shown in a box with its "Solution:"
// line and logged through msgresU.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

#include "msgresU/msgresU.h"

namespace storekeep {

inline constexpr const char* kStoresKey = "SOFTWARE\\Kestrane\\mTIL\\Stores";

// A box of the problem and, when the solution is not blank, "Solution: " and the solution.
void ShowStoreError(const std::string& problem, const std::string& solution);
// "C<code in decimal>: <text>" as an error entry.
void LogStoreError(long code, const std::string& text);

// Deletes the key below HKLM with everything under it; 0 or the failure's status.
EStatus DeleteRegistryTree(const std::string& key);

// Registry templates: 0, or 1000 when the section list does not fit (nothing written). Values
// already present are kept.
int ApplyRegistryTemplate(const std::string& base_key, const std::string& file,
                          const std::string& store);
int ReapplyRegistryTemplate(const std::string& base_key, const std::string& file,
                            const std::string& store, const std::vector<std::string>& prefixes);
EStatus CreateStoreRegistry(const std::string& file, const std::string& store,
                            const std::string& dsn, const std::string& uid,
                            const std::string& pwd, const std::string& db);
EStatus GetTemplateAcquirers(const std::string& file, std::vector<std::string>& acquirers);

// The registry side of a store.
class CConfig {
  public:
    EStatus GetCards(const std::string& store, std::vector<std::string>& cards);
    EStatus SetCards(const std::string& store, const std::vector<std::string>& labels);
    EStatus GetStoreType(const std::string& store, int* type);
    EStatus SetStoreType(const std::string& store, int type);
    EStatus GetStoreMode(const std::string& store, int* mode);
    EStatus SetStoreMode(const std::string& store, int mode);
    // The password comes back in the clear whether it was stored protected or not.
    EStatus GetDSNInfo(const std::string& store, std::string& dsn, std::string& uid,
                       std::string& pwd);
    EStatus SetDSNInfo(const std::string& store, const std::string& dsn, const std::string& uid,
                       const std::string& pwd);
    EStatus SetMID(const std::string& store, const std::string& acquirer, const std::string& mid);
    EStatus SetMBIN(const std::string& store, const std::string& acquirer,
                    const std::string& bin);
    EStatus SetAdministrator(const std::string& store, const std::string& name);
    std::string GetMainDir();
    // 1 done, 0 failed: the acquirer, card and merchant keys rebuilt from the file.
    int UpdateRegistry(const std::string& store, const std::string& file);
};

// Statements of a script: each ends at the first line holding the delimiter and a line feed,
// that line's text before the delimiter included; what follows the last delimiter is dropped,
// and so are statements of white space only.
std::vector<std::string> SplitStatements(std::string_view script, std::string_view delimiter);

// An ODBC connection to a store's data source.
class CMyDB {
  public:
    ~CMyDB() { Close(); }
    bool Connect(const std::string& dsn, const std::string& uid, const std::string& pwd);
    void Close();
    // Runs one statement with the texts bound to its "?" markers; false after its report.
    bool Execute(const std::string& sql, const std::vector<std::string>& parameters = {});

    SQLHENV m_henv = SQL_NULL_HENV;
    SQLHDBC m_hdbc = SQL_NULL_HDBC;
};

// Runs the statements of a script file on the connection; 0x4101E at the first failure when
// stop_on_error, 0x4100A when the file is missing.
EStatus RunScript(SQLHDBC connection, const std::string& path, const std::string& delimiter,
                  bool stop_on_error, bool report);

enum class ScriptKind { kInstall, kUninstall, kRemove };
// The store's copy of dbms.ini, its section for the connection's DBMS, then the script.
EStatus ExecuteScript(CMyDB* db, const std::string& store, ScriptKind kind, bool report);
EStatus StageStoreScripts(const std::string& store);
EStatus UnstageStoreScripts(const std::string& store, bool report);
EStatus SeedStanNum(CMyDB* db, const std::string& store);
// type 1 install, -1 uninstall.
EStatus SetupStoreDatabase(CMyDB* db, const std::string& store, int type);
bool ClearStoreTables(CMyDB* db, const std::string& store);
bool InsertTerminalIds(CMyDB* db, const std::string& store, const std::string& acquirer,
                       const std::vector<std::string>& ids);
bool DeleteDirectoryTree(const std::string& folder);

// The store's pages and message templates from the activation pack; with create, folders of the
// store that exist already are a failure.
bool StageStoreFiles(const std::string& main_dir, const std::string& store, bool create);
bool DeleteStoreFiles(const std::string& main_dir, const std::string& store);
// The files directly in source (and, with recurse, the folders below) into destination.
bool CopyDirectoryTree(const std::string& source, const std::string& destination, bool create,
                       bool recurse);

}  // namespace storekeep
