#include <dirent.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <fstream>

#include "com/custom_interface.h"
#include "com/registration.h"
#include "dstoreU/dstoreU.h"
#include "odbc/odbc.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "storekeep/acquirer_dialogs.h"
#include "storekeep/setup_objects.h"
#include "storekeep/storekeep.h"
#include "win32/file_names.h"
#include "win32/message_box.h"
#include "win32/profile_file.h"

namespace storekeep {
namespace {

using registry::Hive;

constexpr EStatus kFileMissing = 0x4100A, kDatabaseFailure = 0x4101E, kConnectFailure = 0x41020,
                  kRegistryOpen = 0x41021, kRegistryRead = 0x41022, kRegistryWrite = 0x41025,
                  kKeyDelete = 0x41026, kComponentFailure = 0x41057;
constexpr const char* kPermissions =
    "Please make sure that you have necessary registry access permissions";

std::string StoreKey(const std::string& store) { return std::string(kStoresKey) + "\\" + store; }
bool ValidStore(const std::string& store) { return IsStoreName(com::ToUtf16(store)); }
bool Exists(const std::string& key) { return registry::key_exists(Hive::LocalMachine, key); }

EStatus Report(const char* problem, EStatus status, const std::string& text) {
    ShowStoreError(problem, kPermissions);
    LogStoreError(status, text);
    return status;
}

// An acquirer names one key below API\ADT.
bool ValidAcquirer(const std::string& acquirer) {
    return !acquirer.empty() && acquirer.find('\\') == std::string::npos;
}

std::string Utf8(const char16_t* text) { return com::FromUtf16(com::BstrView(text)); }

// A field of 64 UTF-16 units takes 128 bytes of the value, its terminator included.
std::string Cut(const std::string& text) {
    std::u16string wide = com::ToUtf16(text);
    if (wide.size() > 63) wide.resize(63);
    return com::FromUtf16(wide);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Connects to the store's data source, logging the failure with the name of the source.
bool ConnectStore(CMyDB& db, const std::string& dsn, const std::string& uid,
                  const std::string& pwd) {
    if (db.Connect(dsn, uid, pwd)) return true;
    LogStoreError(0x5020D, "Unable to connect to the DSN " + dsn);
    return false;
}

}  // namespace

CConfig& Config() {
    static CConfig config;
    return config;
}

EStatus DeleteStoreRegistry(const std::string& store) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    return DeleteRegistryTree(StoreKey(store));
}

std::vector<std::string> CConfig::GetStores() {
    if (!Exists(kStoresKey)) {
        Report("Unable to open the registry", kRegistryOpen, "Unable to open the registry: stores");
        return {};
    }
    return registry::subkeys(Hive::LocalMachine, kStoresKey);
}

EStatus CConfig::GetStoreInfo(const std::string& store, StoreInfo* info) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store);
    if (!Exists(key)) return kRegistryOpen;
    if (!info) return kStatusSuccess;
    auto read = [](const std::string& k, const char* name, std::string& field) {
        if (auto v = registry::read_string(Hive::LocalMachine, k, name)) field = Cut(*v);
    };
    read(key + "\\AdminUsers", "", info->admin_users);
    read(key + "\\API\\DB", "DSN", info->dsn);
    read(key + "\\API\\DB", "UID", info->uid);
    if (auto pwd = registry::read_string(Hive::LocalMachine, key + "\\API\\DB", "PWD")) {
        auto clear = protect::IsSealedText(*pwd) ? protect::OpenText(*pwd) : std::optional(*pwd);
        if (clear) info->pwd = Cut(*clear);
    }
    info->store_type = static_cast<int>(
        registry::read_integer(Hive::LocalMachine, key, "StoreType").value_or(0));
    return kStatusSuccess;
}

EStatus CConfig::GetMBIN(const std::string& store, const std::string& acquirer, std::string& bin) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\API\\ADT\\" + acquirer;
    if (!ValidAcquirer(acquirer) || !Exists(key)) {
        return Report("Unable to open the registry", kRegistryOpen, "Unable to open the registry");
    }
    auto value = registry::read_string(Hive::LocalMachine, key, "MerchBIN");
    if (!value) {
        return Report("Unable to read from the registry", kRegistryRead,
                      "Unable to read from the registry: MerchBIN");
    }
    bin = *value;
    return kStatusSuccess;
}

EStatus CConfig::GetMID(const std::string& store, const std::string& acquirer, std::string& mid) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\API\\ADT\\" + acquirer;
    if (!ValidAcquirer(acquirer) || !Exists(key)) {
        return Report("Unable to open the registry", kRegistryOpen, "Unable to open the ADT key");
    }
    auto value = registry::read_string(Hive::LocalMachine, key, "MerchID");
    if (!value) {
        return Report("Unable to read from the registry", kRegistryRead,
                      "Unable to read the MerchID value");
    }
    mid = *value;
    return kStatusSuccess;
}

EStatus CConfig::GetAdministrator(const std::string& store, std::string& name) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\AdminUsers";
    if (!Exists(key)) {
        return Report("Unable to open the registry", kRegistryOpen,
                      "Unable to open the AdminUsers value");
    }
    name = registry::read_string(Hive::LocalMachine, key, "").value_or("");
    return kStatusSuccess;
}

EStatus CConfig::GetAcquirers(const std::string& store, std::vector<std::string>& acquirers) {
    acquirers.clear();
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\API\\ADT";
    if (!Exists(key)) {
        LogStoreError(kRegistryOpen, "Unable to enumerate the acquirer key");
        return kRegistryOpen;
    }
    acquirers = registry::subkeys(Hive::LocalMachine, key);
    return kStatusSuccess;
}

namespace {
EStatus WebServerValue(const char* name, std::string& out) {
    const std::string key = std::string(kProductKey) + "\\WebServer";
    if (!Exists(key)) {
        return Report("Unable to open the registry", kRegistryOpen,
                      "Unable to open the WebServer key");
    }
    out = registry::read_string(Hive::LocalMachine, key, name).value_or("");
    return kStatusSuccess;
}
}  // namespace

EStatus CConfig::GetRealm(std::string& realm) { return WebServerValue("Realm", realm); }
EStatus CConfig::GetListener(std::string& listener) { return WebServerValue("Listener", listener); }

EStatus CConfig::GetMerchantServerProgID(std::string& prog_id) {
    const std::string key = std::string(kProductKey) + "\\ProductInfo";
    if (!Exists(key)) {
        return Report("Unable to open the registry", kRegistryOpen,
                      "Unable to open the registry: ProductInfo");
    }
    auto value = registry::read_string(Hive::LocalMachine, key, "MerchantServerProgID");
    if (!value) {
        return Report("Unable to read from the registry", kRegistryRead,
                      "Unable to read from the registry: MerchantServerProgID");
    }
    prog_id = *value;
    return kStatusSuccess;
}

EStatus CConfig::GetSobComponents(std::vector<std::string>& names,
                                  std::vector<std::string>& clsids) {
    names.clear();
    clsids.clear();
    std::vector<com::Guid> classes;
    if (com::Failed(com::ClassesImplementing(kCatidSobComponent, classes))) {
        LogStoreError(0x5020B, "Unable to enumerate class categories");
        LogStoreError(0x5020C, "Unable to enumerate SOB components");
        return kComponentFailure;
    }
    for (const com::Guid& clsid : classes) {
        std::string name;
        if (com::Failed(com::ShortUserTypeName(clsid, name))) {
            LogStoreError(0x5020C, "Unable to enumerate SOB components");
            names.clear();
            clsids.clear();
            return kComponentFailure;
        }
        names.push_back(name);
        clsids.push_back(com::ToString(clsid));
    }
    return kStatusSuccess;
}

EStatus CConfig::SetSOBComponent(const std::string& store, const std::string& clsid) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    const std::string key = StoreKey(store) + "\\PayPage";
    if (!Exists(key)) {
        return Report("Unable to open the registry", kRegistryOpen,
                      "Unable to open the registry: stores\\<store>\\PayPage");
    }
    if (!registry::write_string(Hive::LocalMachine, key, "SOBClsid", clsid)) {
        return Report("Unable to write to the registry", kRegistryWrite,
                      "Unable to write to the registry: stores\\<store>\\PayPage\\SOBClsid");
    }
    return kStatusSuccess;
}

int CConfig::GetTIDs(const std::string& store, const std::string& acquirer,
                     std::vector<std::string>& ids) {
    if (!ValidStore(store) || !db_ || db_->m_hdbc == SQL_NULL_HDBC) return kStatusInvalidArgument;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db_->m_hdbc, &statement))) {
        return kStatusInvalidArgument;
    }
    const std::string sql = "select sztid from " + store + "_tid where szacquirer = ?";
    // Sent directly rather than prepared: the PostgreSQL driver loses a prepared statement's
    // result when its execution fails.
    std::string value = acquirer;
    SQLLEN value_length = static_cast<SQLLEN>(value.size());
    if (!SQL_SUCCEEDED(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                        std::max<SQLULEN>(value.size(), 1), 0, value.data(),
                                        value_length, &value_length))) {
        LogStoreError(0x50212, "Unable to bind the acquirer parameter");
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return kStatusInvalidArgument;
    }
    if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return kStatusInvalidArgument;
    }
    SQLCHAR tid[257] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLBindCol(statement, 1, SQL_C_CHAR, tid, sizeof tid, &length))) {
        LogStoreError(0x50211, "Unable to bind the column to a string");
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return kStatusInvalidArgument;
    }
    std::vector<std::string> found;
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
        found.emplace_back(length == SQL_NULL_DATA ? "" : reinterpret_cast<const char*>(tid));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    ids = found;
    return static_cast<int>(found.size());
}

EStatus CConfig::RemoveStore(const std::string& store) {
    return SetupStoreDatabase(db_, store, -1);
}

std::string GetTemplateAcquirer(const std::string& file) {
    const std::string list = win32::get_private_profile_section_names(10240, file);
    if (list.size() >= 10238) return {};
    constexpr std::string_view kPrefix = "@store@\\API\\ADT\\";
    for (const std::string& section : win32::split_zero_separated(list)) {
        if (section.size() > kPrefix.size() && StartsWithNoCase(section, kPrefix)) {
            return section.substr(kPrefix.size());
        }
    }
    return {};
}

int ReadCardLabels(std::vector<std::string>& labels, const std::string& file) {
    labels.clear();
    std::ifstream in(win32::map_file_name(file));
    int added = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 511) line.resize(511);
        if (line.find("CardLabel=") == std::string::npos) continue;
        const std::size_t quote = line.find('"');
        if (quote == std::string::npos) continue;
        std::string label = line.substr(quote + 1);
        if (const std::size_t end = label.find('"'); end != std::string::npos) label[end] = ' ';
        while (!label.empty() && std::isspace(static_cast<unsigned char>(label.back()))) {
            label.pop_back();
        }
        if (std::none_of(labels.begin(), labels.end(),
                         [&](const std::string& l) { return EqualNoCase(l, label); })) {
            labels.push_back(label);
            ++added;
        }
    }
    return added;
}

bool FindActivationIni(const std::string& main_dir, std::string& path) {
    const std::string folder = main_dir + "ActivationPack\\IniFiles\\";
    DIR* dir = ::opendir(win32::map_file_name(folder).c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".ini") &&
            !EqualNoCase(name, "dev.ini") && !EqualNoCase(name, "sample.ini")) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!GetTemplateAcquirer(folder + name).empty()) {
            path = folder + name;
            return true;
        }
    }
    return false;
}

com::Ptr<com::Object> CreateStoreManager() {
    std::string prog_id;
    com::Ptr<com::Object> manager;
    if (Config().GetMerchantServerProgID(prog_id) != kStatusSuccess ||
        com::Failed(com::CreateInstance(prog_id, manager)) ||
        !com::Query<ImMerchantStoreManager>(manager)) {
        LogStoreError(0x50213, "Unable to create CmMerchantStoreManager");
        return nullptr;
    }
    return manager;
}

bool InitContextFromConfig(com::Object* mtil) {
    auto* context = com::Query<ImTILContext>(mtil);
    if (!context) return false;
    std::string realm, listener;
    Config().GetRealm(realm);
    Config().GetListener(listener);
    context->SetRealm(com::ToUtf16(realm.substr(0, 255)).c_str());
    context->SetMainDir(com::ToUtf16(Config().GetMainDir().substr(0, 255)).c_str());
    context->SetmWebServer(com::ToUtf16(listener.substr(0, 255)).c_str());
    return true;
}

EStatus AddStore(const std::string& store, com::Object* manager, com::Object* merchant,
                 com::Object* mtil, com::Object* context_object, int mode) {
    // A name its folders cannot bear is refused as any other bad name, before anything is written.
    if (!ValidStore(store) || !StoreFoldersFit(Config().GetMainDir(), store)) {
        LogStoreError(0x50207, "The store name you entered is invalid");
        return kStatusInvalidArgument;
    }
    auto* context = com::Query<IStoreContext>(context_object);
    if (!context) return kStatusInvalidArgument;
    auto* mtil_context = com::Query<ImTILContext>(mtil);
    auto* merchant_context = com::Query<ImMerchantStoreContext>(merchant);
    const std::u16string wide_store = com::ToUtf16(store);
    std::int32_t store_type = 0;
    context->GetStoreType(&store_type);
    auto* creation = com::Query<IStoreCreation>(manager);
    if (creation &&
        creation->BeforeCreate(wide_store.c_str(), mtil_context, context, merchant_context) != 0) {
        win32::message_box(0, "Couldn't create the mTILContext object", "Error", win32::kMbOk);
        return kComponentFailure;
    }
    com::BstrHolder dsn, uid, pwd, file;
    context->GetDSNInfo(&dsn, &uid, &pwd);
    context->GetAcquirerFile(&file);
    if (EStatus s = CreateStoreRegistry(file.utf8(), store, dsn.utf8(), uid.utf8(), pwd.utf8(), "");
        s != kStatusSuccess) {
        return s;
    }
    CConfig& config = Config();
    auto undo = [&](EStatus status, bool database, CMyDB* db) {
        if (database && db) ExecuteScript(db, store, ScriptKind::kRemove, false);
        DeleteStoreRegistry(store);
        return status;
    };
    com::BstrHolder administrator, sob;
    context->GetAdministrator(&administrator);
    context->GetSOBComponent(&sob);
    for (EStatus s : {config.SetStoreType(store, store_type), config.SetStoreMode(store, mode),
                      config.SetAdministrator(store, administrator.utf8())}) {
        if (s != kStatusSuccess) return undo(s, false, nullptr);
    }
    if (!sob.view().empty()) {
        if (EStatus s = config.SetSOBComponent(store, sob.utf8()); s != kStatusSuccess) {
            return undo(s, false, nullptr);
        }
    }
    std::int32_t count = 0;
    context->GetNumCards(&count);
    std::vector<Bstr> raw(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    context->GetCards(&count, raw.data());
    std::vector<std::string> cards;
    for (std::int32_t i = 0; i < count; ++i) {
        cards.push_back(Utf8(raw[static_cast<std::size_t>(i)]));
        com::SysFreeString(raw[static_cast<std::size_t>(i)]);
    }
    if (EStatus s = config.SetCards(store, cards); s != kStatusSuccess) return undo(s, false, nullptr);
    CMyDB db;
    if (!ConnectStore(db, dsn.utf8(), uid.utf8(), pwd.utf8())) {
        return undo(kConnectFailure, false, nullptr);
    }
    if (EStatus s = SetupStoreDatabase(&db, store, 1); s != kStatusSuccess) {
        return undo(s, true, &db);
    }
    if (creation &&
        creation->AfterCreate(wide_store.c_str(), mtil_context, context, merchant_context) != 0) {
        return undo(kComponentFailure, true, &db);
    }
    db.Close();
    return StageStoreFiles(config.GetMainDir(), store, true) ? kStatusSuccess : kFileMissing;
}

EStatus StageStore(const std::string& store, const std::string& acquirer_file) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    CConfig& config = Config();
    std::string dsn, uid, pwd;
    if (config.GetDSNInfo(store, dsn, uid, pwd) != kStatusSuccess) return kDatabaseFailure;
    CMyDB db;
    if (!ConnectStore(db, dsn, uid, pwd)) return kConnectFailure;
    std::vector<std::string> acquirers;
    if (EStatus s = GetTemplateAcquirers(acquirer_file, acquirers); s != kStatusSuccess) return s;
    std::vector<AcquirerDialog> answers;
    for (const std::string& acquirer : acquirers) {
        AcquirerDialog& dialog = answers.emplace_back(202, store, acquirer);
        if (RunAcquirerDialog(dialog) != win32::kIdOk) return kStatusCancelled;
    }
    config.SetDB(&db);
    struct Detach {
        CConfig& config;
        ~Detach() { config.SetDB(nullptr); }
    } detach{config};
    if (!ClearStoreTables(&db, store)) return kDatabaseFailure;
    if (!config.UpdateRegistry(store, acquirer_file)) return kRegistryWrite;
    for (const AcquirerDialog& a : answers) {
        if (EStatus s = config.SetMID(store, a.Acquirer(), a.merchant_id); s != kStatusSuccess) return s;
        if (EStatus s = config.SetMBIN(store, a.Acquirer(), a.bin); s != kStatusSuccess) return s;
        if (!InsertTerminalIds(&db, store, a.Acquirer(), a.terminal_ids)) return kDatabaseFailure;
    }
    if (EStatus s = config.SetStoreType(store, 2); s != kStatusSuccess) return s;
    if (EStatus s = config.SetStoreMode(store, 1); s != kStatusSuccess) return s;
    return StageStoreFiles(config.GetMainDir(), store, false) ? kStatusSuccess : kFileMissing;
}

EStatus RemoveStore(const std::string& store) {
    if (!ValidStore(store)) return kStatusInvalidArgument;
    com::Ptr<com::Object> manager = CreateStoreManager();
    if (!manager) return kStatusInvalidArgument;
    CConfig& config = Config();
    std::string dsn, uid, pwd;
    if (config.GetDSNInfo(store, dsn, uid, pwd) != kStatusSuccess) return kDatabaseFailure;
    CMyDB db;
    if (!ConnectStore(db, dsn, uid, pwd)) return kConnectFailure;
    EStatus status = kStatusSuccess;
    const std::u16string wide_store = com::ToUtf16(store);
    auto* removal = com::Query<IStoreRemoval>(manager);
    com::Ptr<com::Object> mtil;
    if (removal) {
        mtil = CreateMtilContext();
        if (!InitContextFromConfig(mtil.get())) {
            win32::message_box(0, "Couldn't create the mTILContext object", "Error", win32::kMbOk);
            LogStoreError(0x50214, "Unable to create CmTILContext");
            status = kComponentFailure;
        } else if (removal->BeforeRemove(wide_store.c_str(), com::Query<ImTILContext>(mtil)) != 0) {
            status = kComponentFailure;
        }
    }
    if (status == kStatusSuccess) {
        config.SetDB(&db);
        status = config.RemoveStore(store);
        config.SetDB(nullptr);
        if (status == kStatusSuccess && removal &&
            removal->AfterRemove(wide_store.c_str(), com::Query<ImTILContext>(mtil)) != 0) {
            status = kComponentFailure;
        }
    }
    if (status == kStatusSuccess && !DeleteStoreFiles(config.GetMainDir(), store)) {
        win32::message_box(0,
                           "Unable to delete some of the directories. Please see EventViewer for "
                           "more information and remove the directories manually",
                           "Warning!", win32::kMbOk);
    }
    db.Close();
    return DeleteStoreRegistry(store) != 0 ? kKeyDelete : status;
}

}  // namespace storekeep

extern "C" EStatus AddStore(const char16_t* store, com::Object* manager, com::Object* merchant,
                            com::Object* mtil, com::Object* context, int mode, const char16_t*) {
    return storekeep::AddStore(storekeep::Utf8(store), manager, merchant, mtil, context, mode);
}

extern "C" EStatus StageStore(const char16_t* store, const char16_t* acquirer_file) {
    return storekeep::StageStore(storekeep::Utf8(store), storekeep::Utf8(acquirer_file));
}

extern "C" EStatus RemoveStore(const char16_t* store) {
    return storekeep::RemoveStore(storekeep::Utf8(store));
}
