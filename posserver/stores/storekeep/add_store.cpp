#include "storekeep/add_store.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "com/registration.h"
#include "registry/registry.h"
#include "storekeep/acquirer_dialogs.h"
#include "storekeep/storekeep.h"
#include "win32/message_box.h"
#include "win32/program_folder.h"

namespace storekeep {

namespace {

using registry::Hive;

constexpr EStatus kParseFailure = 0x4100E, kCancelled = 0x4281D, kComponent = 0x41057,
                  kNoMemory = 0x41011, kConnect = 0x41020, kDatabase = 0x4101E;
const std::string kWebServerKey = std::string(kProductKey) + "\\WebServer";

DataSourceDialogRunner& DsnRunner() {
    static DataSourceDialogRunner runner;
    return runner;
}

AddStoreDialogRunner& StoreRunner() {
    static AddStoreDialogRunner runner;
    return runner;
}

std::string Narrow(const char16_t* text) { return com::FromUtf16(com::BstrView(text)); }

void Box(const std::string& text, const std::string& caption = "", unsigned style = win32::kMbOk) {
    win32::message_box(0, text, caption, style);
}

// The pairs of a connection string in order; a braced value keeps its ";".
std::vector<std::pair<std::string, std::string>> Pairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        const std::size_t semi = text.find(';', at);
        if (equals == std::string_view::npos || (semi != std::string_view::npos && semi < equals)) {
            if (semi == std::string_view::npos) break;
            at = semi + 1;  // a part without "=" holds no key
            continue;
        }
        std::string key(text.substr(at, equals - at));
        std::string value;
        std::size_t end = equals + 1;
        if (end < text.size() && text[end] == '{') {
            const std::size_t close = text.find('}', end);
            value = std::string(text.substr(
                end + 1, (close == std::string_view::npos ? text.size() : close) - end - 1));
            end = close == std::string_view::npos ? text.size() : close + 1;
            end = std::min(text.find(';', end), text.size());
        } else {
            end = std::min(text.find(';', end), text.size());
            value = std::string(text.substr(equals + 1, end - equals - 1));
        }
        pairs.emplace_back(std::move(key), std::move(value));
        at = end + 1;
    }
    return pairs;
}

std::string Masked(const std::string& connection) {
    std::string shown;
    for (const auto& [key, value] : Pairs(connection)) {
        if (!shown.empty()) shown += ";";
        shown += key + "=" + (key == "PWD" ? std::string(value.size(), '*') : value);
    }
    return shown;
}

std::string Format(const std::string& format, const std::string& value) {
    const std::size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + value + format.substr(at + 2);
}

}  // namespace

EStatus ParseConnectionString(const char* text, std::string* dsn, std::string* uid,
                              std::string* pwd, std::string* database) {
    const char* missing = !text  ? "Null connection string"
                          : !dsn ? "NULL DSN"
                          : !uid ? "NULL UID"
                          : !pwd ? "NULL Password"
                                 : nullptr;
    if (missing) {
        LogStoreError(kParseFailure, missing);
        return kParseFailure;
    }
    const auto pairs = Pairs(text);
    auto find = [&](const char* key, std::string& out) {
        for (const auto& [k, v] : pairs)
            if (k == key) {
                out = v;
                return true;
            }
        return false;
    };
    struct Want {
        const char* key;
        std::string* out;
        long code;
        const char* absent;
    } wants[] = {{"DSN", dsn, 0x50209, "DSN not present"},
                 {"UID", uid, 0x5020E, "UID not present"},
                 {"PWD", pwd, 0x5020F, "PWD not present"}};
    for (const Want& w : wants) {
        if (!find(w.key, *w.out)) {
            LogStoreError(w.code, w.absent);
            return kParseFailure;
        }
    }
    if (database && !find("DATABASE", *database)) database->clear();
    return kStatusSuccess;
}

bool StoreNameTakes(const std::string& current, char typed, char& taken) {
    taken = typed;
    if (typed == '\b') return true;
    const auto c = static_cast<unsigned char>(typed);
    if (current.size() >= kStoreNameLimit) return false;
    if (std::isdigit(c)) return !current.empty();
    if (!std::isalpha(c)) return false;
    taken = char(std::tolower(c));
    return true;
}

bool GetWebServerUsers(std::string& users, bool& no_component) {
    no_component = false;
    const std::string clsid_text = registry::read_string(Hive::LocalMachine, kWebServerKey, "CLSID")
                                       .value_or("")
                                       .substr(0, 511);
    if (clsid_text.empty()) {
        no_component = true;
        return false;
    }
    com::Guid clsid;
    if (!com::ParseGuid(clsid_text, clsid)) return false;
    com::Ptr<com::Object> component;
    if (com::Failed(com::CreateInstance(clsid, component)) ||
        !com::Query<IWebServerUsers>(component)) {
        Box("CoCreate Fails");
        return false;
    }
    const std::string realm = registry::read_string(Hive::LocalMachine, kWebServerKey, "Realm")
                                  .value_or("")
                                  .substr(0, 511);
    const std::string other =
        registry::read_string(Hive::LocalMachine, kWebServerKey, "OtherWSInfo")
            .value_or("")
            .substr(0, 511);
    std::int32_t unused = 0;
    com::BstrHolder text;
    if (com::Query<IWebServerUsers>(component)->GetUsers(
            com::ToUtf16(realm).c_str(), com::ToUtf16(other).c_str(), &unused, &text) != com::S_OK)
        return false;
    users = text.utf8();
    return true;
}

DataSourceDialog::DataSourceDialog(std::string start) {
    // The fields the starting string has; a missing one starts empty without a log line.
    for (const auto& [key, value] : Pairs(start)) {
        if (key == "DSN") dsn = value;
        if (key == "UID") uid = value;
        if (key == "PWD") pwd = value;
    }
}

DataSourceDialogRunner SetDataSourceDialogRunner(DataSourceDialogRunner runner) {
    std::swap(DsnRunner(), runner);
    return runner;
}

AddStoreDialogRunner SetAddStoreDialogRunner(AddStoreDialogRunner runner) {
    std::swap(StoreRunner(), runner);
    return runner;
}

AddStoreDialog::AddStoreDialog(com::Object* mtil, std::string store, bool sample,
                               com::Object* manager)
    : mtil_(mtil), manager_(manager), sample_(sample), store_(std::move(store)) {
    if (auto* context = com::Query<ImTILContext>(mtil_)) {
        com::BstrHolder main;
        context->GetMainDir(&main);
        main_dir_ = main.utf8();
    }
    if (sample_) type_ = 0;
}

bool AddStoreDialog::LookUp(const std::string& name) {
    auto* manager = com::Query<ImMerchantStoreManager>(manager_);
    merchant_context = nullptr;
    if (!manager ||
        com::Failed(manager->GetStoreContext(com::ToUtf16(name).c_str(), merchant_context)) ||
        !merchant_context) {
        Box(Format("Couldn't find the store\nMake Sure that the store %s is properly configured.",
                   name));
        return false;
    }
    looked_up_ = name;
    return true;
}

AddStoreDialog::Result AddStoreDialog::Start() {
    if (!manager_) {
        own_manager_ = CreateStoreManager();
        manager_ = own_manager_.get();
        if (!manager_) {
            Box("Couldn't create the Merchant object");
            LogStoreError(0x50201, "Couldn't create the Merchant object");
            return end_ = kClosedItself;
        }
    }
    if (!store_.empty()) {
        if (!LookUp(store_)) {
            LogStoreError(0x50202, "Couldn't find the store " + store_);
            return end_ = kClosedItself;
        }
        name_enabled_ = false;
    }
    if (Config().GetSobComponents(component_names_, component_clsids_) != kStatusSuccess) {
        Box("Problem retrieving Merchant System Components");
        LogStoreError(0x50205, "Problem retrieving Merchant System Components");
        return end_;
    }
    if (!component_names_.empty()) component_ = component_names_.front();
    std::string users;
    bool no_component = false;
    if (!GetWebServerUsers(users, no_component) && !no_component) {
        ShowStoreError("Could not find users.",
                       "The user name entered should be an existing Web user account in the '%s' "
                       "for accessing mTIL merchant software. Please create the user through the "
                       "Web server user management interface.");
        LogStoreError(0x50203, "Could not find users.");
        return end_ = kClosedItself;
    }
    for (std::size_t at = 0, amp; (amp = users.find('&', at)) != std::string::npos; at = amp + 1)
        admins_.push_back(users.substr(at, amp - at));
    std::sort(admins_.begin(), admins_.end());

    top_text_ =
        "Store Configuration can configure the store to use mTIL software for processing "
        "payments. ";
    if (type_ == -1) {
        std::string production;
        if (FindActivationIni(main_dir_, production)) {
            type_ = 2;
            acquirer_file_ = production_file_ = production;
        } else {
            type_ = 1;
            acquirer_file_ = main_dir_ + "ActivationPack\\IniFiles\\dev.ini";
        }
    }
    if (!registry::key_exists(Hive::LocalMachine, kProductKey)) {
        Box("Unable to open the registry");
        LogStoreError(0x41021, "Unable to open the registry");
    } else if (const auto mcs =
                   registry::read_integer(Hive::LocalMachine, kProductKey, "MCSPresent")) {
        mcs_present_ = *mcs != 0;
    } else {
        Box("Unable to read from the registry");
        LogStoreError(0x41022, "Unable to read from the registry");
    }
    if (type_ == 1) {
        radio_ = 0;
        radios_enabled_ = false;
        LoadCards(acquirer_file_);
    } else if (type_ == 0) {
        radios_enabled_ = false;
        acquirer_file_ = main_dir_ + "ActivationPack\\IniFiles\\sample.ini";
        LoadCards(acquirer_file_);
    }
    UpdateConfigure();
    return end_;
}

void AddStoreDialog::LoadCards(const std::string& file) {
    cards_.clear();
    selected_cards_.clear();
    ReadCardLabels(cards_, file);
    std::sort(cards_.begin(), cards_.end());
}

bool AddStoreDialog::Type(char c) {
    char taken = c;
    if (!name_enabled_) return false;
    if (!StoreNameTakes(store_, c, taken)) {
        win32::message_beep();
        return false;
    }
    if (taken == '\b') {
        if (!store_.empty()) store_.pop_back();
    } else {
        store_ += taken;
    }
    UpdateConfigure();
    return true;
}

void AddStoreDialog::Paste(const std::string& text) {
    store_.clear();
    for (char c : text.substr(0, kStoreNameLimit))
        store_ += char(std::tolower(static_cast<unsigned char>(c)));
    UpdateConfigure();
}

void AddStoreDialog::LeaveStoreName() {
    if (store_ == looked_up_ || store_.empty()) return;
    if (!LookUp(store_)) {
        store_.clear();
        UpdateConfigure();
        return;
    }
    FillFromMerchant();
}

void AddStoreDialog::FillFromMerchant() {
    // The commerce server's store context here carries no data source of its own.
    database_enabled_ = true;
}

void AddStoreDialog::SelectAdmin(int position) {
    if (position < 0 || std::size_t(position) >= admins_.size()) {
        Box("You have chosen an administrator who does not exist in the group. You will have to "
            "create one using the Web Server administration interface",
            "Warning");
    } else {
        admin_ = admins_[std::size_t(position)];
    }
    UpdateConfigure();
}

void AddStoreDialog::SelectComponent(int position) {
    component_ = position >= 0 && std::size_t(position) < component_names_.size()
                     ? component_names_[std::size_t(position)]
                     : std::string();
    UpdateConfigure();
}

void AddStoreDialog::SelectCards(std::set<std::size_t> positions) {
    selected_cards_.clear();
    for (std::size_t p : positions)
        if (p < cards_.size()) selected_cards_.insert(p);
    delete_enabled_ = !selected_cards_.empty() && selected_cards_.size() < cards_.size();
}

void AddStoreDialog::UpdateConfigure() {
    configure_enabled_ = !connection_.empty() && !store_.empty() && !admin_.empty() &&
                         type_ != -1 && (radio_ != -1 || type_ == 0) &&
                         (!component_.empty() || mcs_present_);
}

AddStoreDialog::Result AddStoreDialog::Press(int id) {
    switch (id) {
        case kDatabase: {
            if (!database_enabled_) break;
            std::u16string buffer = com::ToUtf16(connection_);
            buffer.resize(256, u'\0');
            if (::PromptDSN(nullptr, buffer.data(), 256) == kStatusSuccess) {
                connection_ = Narrow(buffer.c_str());
                dsn_chosen_ = true;
            }
            UpdateConfigure();
            break;
        }
        case kProduction:
            if (!radios_enabled_) break;
            type_ = 2;
            radio_ = 1;
            acquirer_file_ = production_file_;
            LoadCards(acquirer_file_);
            UpdateConfigure();
            delete_enabled_ = false;
            break;
        case kDevelopment:
            if (!radios_enabled_) break;
            type_ = 1;
            radio_ = 0;
            acquirer_file_ = main_dir_ + "ActivationPack\\IniFiles\\dev.ini";
            LoadCards(acquirer_file_);
            UpdateConfigure();
            delete_enabled_ = true;
            break;
        case kDeleteCards: {
            if (!delete_enabled_) break;
            std::vector<std::string> kept;
            for (std::size_t i = 0; i < cards_.size(); ++i)
                if (!selected_cards_.count(i)) kept.push_back(cards_[i]);
            cards_ = kept;
            selected_cards_.clear();
            delete_enabled_ = false;
            break;
        }
        case kConfigure:
            if (configure_enabled_) return Configure();
            break;
        case kCancel:
            return end_ = kCancelled;
        default:
            break;
    }
    return end_;
}

AddStoreDialog::Result AddStoreDialog::Configure() {
    if (Config().GetStoreInfo(store_, nullptr) == kStatusSuccess &&
        win32::message_box(0,
                           "This store has already been configured for the mTIL merchant "
                           "software.\n\nReconfiguring may replace registry keys and database "
                           "tables that contain valuable data.\n\nAre you sure you want to "
                           "continue?",
                           "Confirm mTIL store reconfiguration",
                           win32::kMbYesNo | win32::kMbIconWarning) != win32::kIdYes)
        return end_;
    if (!store_.empty() && std::isdigit(static_cast<unsigned char>(store_[0]))) {
        ShowStoreError("The store name you entered is invalid",
                       "Store name should begin with a letter. Please enter a new store name.");
        LogStoreError(0x50207, "The store name you entered is invalid");
        return end_;
    }
    std::string dsn, uid, pwd, database;
    if (!dsn_chosen_ || connection_.empty() ||
        ParseConnectionString(connection_.c_str(), &dsn, &uid, &pwd, &database) != kStatusSuccess) {
        ShowStoreError("The DSN supplied is not valid.", "Please enter a valid DSN name");
        LogStoreError(0x50209, "The DSN supplied is not valid.");
        return end_;
    }
    com::Ptr<com::Object> context;
    if (com::Failed(com::CreateInstance(kClsidStoreContext, context)) ||
        !com::Query<IStoreContext>(context)) {
        Box("Couldn't create the StoreContext object");
        LogStoreError(0x50204, "Couldn't create the StoreContext object");
        return end_;
    }
    auto* c = com::Query<IStoreContext>(context);
    c->SetAdministrator(com::ToUtf16(admin_).c_str());
    c->SetStoreType(type_);
    std::vector<std::u16string> wide;
    for (const std::string& card : cards_) wide.push_back(com::ToUtf16(card));
    std::vector<const char16_t*> pointers;
    for (const auto& w : wide) pointers.push_back(w.c_str());
    c->SetCards(std::int32_t(pointers.size()), pointers.data());
    c->SetDSN(com::ToUtf16(dsn.substr(0, 255)).c_str());
    c->SetUID(com::ToUtf16(uid.substr(0, 255)).c_str());
    c->SetPWD(com::ToUtf16(pwd.substr(0, 255)).c_str());
    c->SetAcquirerFile(com::ToUtf16(acquirer_file_).c_str());
    std::string clsid;
    if (!mcs_present_)
        for (std::size_t i = 0; i < component_names_.size(); ++i)
            if (component_names_[i] == component_) clsid = component_clsids_[i];
    c->SetSOBComponent(com::ToUtf16(clsid).c_str());
    store_context = context;
    production = type_ == 2;
    return end_ = kConfigured;
}

bool AddStoreDialog::IsEnabled(int id) const {
    switch (id) {
        case kConfigure:
            return configure_enabled_;
        case kStoreName:
            return name_enabled_;
        case kDatabase:
            return database_enabled_;
        case kDevelopment:
        case kProduction:
            return radios_enabled_;
        case kDeleteCards:
            return delete_enabled_;
        case kComponent:
            return !mcs_present_;
        default:
            return true;
    }
}

bool AddStoreDialog::IsVisible(int id) const { return id != kComponent || !mcs_present_; }

std::string AddStoreDialog::ShownConnection() const { return Masked(connection_); }

EStatus PromptStore(const std::string& store, com::Object* manager_in, bool sample) {
    com::Ptr<com::Object> mtil = CreateMtilContext();
    if (!mtil) {
        Box("Couldn't create the mTILContext object");
        LogStoreError(0x50214, "Unable to create CmTILContext");
        return kComponent;
    }
    InitContextFromConfig(mtil.get());
    com::Ptr<com::Object> manager(manager_in);
    if (!manager) manager = CreateStoreManager();
    if (!manager) return kComponent;
    AddStoreDialog dialog(mtil.get(), store, sample, manager.get());
    if (dialog.Start() == AddStoreDialog::kClosedItself) return kComponent;
    const int result = StoreRunner() ? StoreRunner()(dialog) : AddStoreDialog::kCancelled;
    if (result != AddStoreDialog::kConfigured) return kCancelled;

    const std::string name = dialog.StoreName();
    EStatus status = AddStore(name, manager.get(), dialog.merchant_context.get(), mtil.get(),
                              dialog.store_context.get(), dialog.production ? 1 : 0);
    if (status != kStatusSuccess) return status;
    auto* context = com::Query<IStoreContext>(dialog.store_context);
    com::BstrHolder dsn, uid, pwd;
    context->GetDSNInfo(&dsn, &uid, &pwd);
    std::vector<std::string> acquirers;
    CMyDB db;
    status = Config().GetAcquirers(name, acquirers);
    if (status == kStatusSuccess) {
        if (!db.Connect(dsn.utf8(), uid.utf8(), pwd.utf8())) {
            LogStoreError(0x5020D, "Unable to connect to the DSN " + dsn.utf8());
            status = kConnect;
        }
    }
    if (status == kStatusSuccess) {
        for (const std::string& acquirer : acquirers) {
            AcquirerDialog answer(205, name, acquirer);
            if (RunAcquirerDialog(answer) != win32::kIdOk) {
                status = kCancelled;
                break;
            }
            if ((status = Config().SetMID(name, acquirer, answer.merchant_id)) != kStatusSuccess)
                break;
            if ((status = Config().SetMBIN(name, acquirer, answer.bin)) != kStatusSuccess) break;
            if (!InsertTerminalIds(&db, name, acquirer, answer.terminal_ids)) {
                ShowStoreError("Error in writing to the database", " ");
                status = kDatabase;
                break;
            }
        }
    }
    db.Close();
    if (status != kStatusSuccess) RemoveStore(name);
    return status;
}

}  // namespace storekeep

extern "C" EStatus PromptStore(const char16_t* store, void*, com::Object* manager, const char16_t*,
                               int sample) {
    return storekeep::PromptStore(com::FromUtf16(com::BstrView(store ? store : u"")), manager,
                                  sample != 0);
}

extern "C" EStatus PromptDSN(void*, char16_t* buffer, int size) {
    using namespace storekeep;
    if (!buffer || size <= 0) return kParseFailure;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        LogStoreError(kNoMemory, "Unable to allocate memory for environment handle");
        return kNoMemory;
    }
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    struct Free {
        SQLHENV& env;
        SQLHDBC& dbc;
        ~Free() {
            if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        }
    } free_handles{env, dbc};
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        dbc = SQL_NULL_HDBC;
        LogStoreError(kNoMemory, "Unable to allocate memory for connection handle");
        return kNoMemory;
    }
    // unixODBC cannot prompt: our dialog offers the driver manager's data sources instead.
    DataSourceDialog dialog(Narrow(buffer));
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1], description[256];
    SQLSMALLINT name_length = 0, description_length = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &name_length, description,
                                      sizeof description, &description_length));
         direction = SQL_FETCH_NEXT)
        dialog.names.emplace_back(reinterpret_cast<char*>(name));
    std::sort(dialog.names.begin(), dialog.names.end());
    if (!DsnRunner() || !DsnRunner()(dialog)) return kCancelled;
    const std::string start = "DSN=" + dialog.dsn + ";UID=" + dialog.uid + ";PWD=" + dialog.pwd;
    SQLCHAR out[256] = {};
    SQLSMALLINT out_length = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)start.c_str(), SQL_NTS, out,
                                          sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    if (rc == SQL_NO_DATA) return kCancelled;
    if (!SQL_SUCCEEDED(rc)) return kConnect;
    SQLDisconnect(dbc);
    // The driver's completed string, with the parts a driver leaves out of it put back.
    std::string completed = reinterpret_cast<char*>(out);
    const auto parts = Pairs(completed);
    const std::pair<const char*, const std::string*> wanted[] = {
        {"DSN", &dialog.dsn}, {"UID", &dialog.uid}, {"PWD", &dialog.pwd}};
    for (const auto& want : wanted) {
        const std::string key = want.first;
        const bool there =
            std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == key; });
        if (there) continue;
        if (!completed.empty() && completed.back() != ';') completed += ';';
        completed += key + "=" + *want.second;
    }
    dialog.result = completed;
    const std::u16string wide = com::ToUtf16(completed.substr(0, std::size_t(size - 1)));
    std::fill(buffer, buffer + size, u'\0');
    std::copy(wide.begin(), wide.end(), buffer);
    return kStatusSuccess;
}
