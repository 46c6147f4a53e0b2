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

#include "com/com.h"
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

class CMyDB;

// A store's record for the store dialog; fields missing in the registry are left as they are.
struct StoreInfo {
    std::string admin_users, dsn, uid, pwd;
    int store_type = 0;
};

// The registry side of a store.
class CConfig {
  public:
    // The names below Stores; empty after its report when the key cannot be opened.
    std::vector<std::string> GetStores();
    // With a null record only whether the store exists: 0x41021 silently when it does not.
    EStatus GetStoreInfo(const std::string& store, StoreInfo* info);
    EStatus GetMBIN(const std::string& store, const std::string& acquirer, std::string& bin);
    EStatus GetMID(const std::string& store, const std::string& acquirer, std::string& mid);
    EStatus GetAdministrator(const std::string& store, std::string& name);
    // The acquirer keys of API\ADT in enumeration order.
    EStatus GetAcquirers(const std::string& store, std::vector<std::string>& acquirers);
    EStatus GetRealm(std::string& realm);
    EStatus GetListener(std::string& listener);
    EStatus GetMerchantServerProgID(std::string& prog_id);
    // The order-builder components registered in their category, names and CLSID texts paired.
    EStatus GetSobComponents(std::vector<std::string>& names, std::vector<std::string>& clsids);
    EStatus SetSOBComponent(const std::string& store, const std::string& clsid);
    void SetDB(CMyDB* db) { db_ = db; }
    // The store's terminal ids at the acquirer: their number, or 0x4100E when the query cannot
    // run (ids untouched).
    int GetTIDs(const std::string& store, const std::string& acquirer, std::vector<std::string>& ids);
    // The store's database objects and scripts removed on the kept connection.
    EStatus RemoveStore(const std::string& store);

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

  private:
    CMyDB* db_ = nullptr;
};

// The one CConfig of the process.
CConfig& Config();
EStatus DeleteStoreRegistry(const std::string& store);

// Template readers: the first acquirer section's name (empty for none); the card labels of
// "CardLabel=" lines, each once whatever its case; the first production acquirer file of the
// activation pack that names an acquirer.
std::string GetTemplateAcquirer(const std::string& file);
int ReadCardLabels(std::vector<std::string>& labels, const std::string& file);
bool FindActivationIni(const std::string& main_dir, std::string& path);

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
// Whether the store's name can name its folders under main_dir: within the file system's name
// limit, and the deepest of them within the path limit.
bool StoreFoldersFit(const std::string& main_dir, const std::string& store);
// The files directly in source (and, with recurse, the folders below) into destination.
bool CopyDirectoryTree(const std::string& source, const std::string& destination, bool create,
                       bool recurse);

// The lifecycle on UTF-8 names; the exports of setup_objects.h take UTF-16. Objects are the
// store manager, the commerce server's store context, the mTILContext and the StoreContext.
inline constexpr EStatus kStatusCancelled = 0x4281D;
EStatus AddStore(const std::string& store, com::Object* manager, com::Object* merchant,
                 com::Object* mtil, com::Object* context, int mode);
EStatus StageStore(const std::string& store, const std::string& acquirer_file);
EStatus RemoveStore(const std::string& store);
// The commerce server's store manager named by ProductInfo\MerchantServerProgID, or null.
com::Ptr<com::Object> CreateStoreManager();
com::Ptr<com::Object> CreateMtilContext();
bool InitContextFromConfig(com::Object* mtil);

}  // namespace storekeep
