#pragma once
// The Add Store dialog (template 203) and the data-source prompt without a toolkit: a window, or
// the driver's answerer, drives the models through their controls' ids; boxes go to the message
// box sink. PromptStore runs the dialog and then the acquirer dialogs.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "com/com.h"
#include "msgresU/msgresU.h"
#include "storekeep/setup_objects.h"

namespace storekeep {

// The web server's component: the users of a realm as one text, each followed by "&" (store
// management's question); mapping the suite's URLs and switching access control on and off (the
// installer's calls; strings handed out are the caller's to free, results are not examined).
class IWebServerSetup {
  public:
    static const com::Guid kIid;
    virtual ~IWebServerSetup() = default;
    virtual HRESULT GetUsers(const char16_t* realm, const char16_t* other, std::int32_t* unused,
                             Bstr* users) = 0;
    virtual HRESULT Configure(const char16_t* main_dir, Bstr* realm, Bstr* other_info,
                              std::int32_t flag) {
        (void)main_dir, (void)realm, (void)other_info, (void)flag;
        return com::E_NOTIMPL;
    }
    virtual HRESULT Apply() { return com::E_NOTIMPL; }
    virtual HRESULT Unconfigure(const char16_t* realm, const char16_t* other_info,
                                std::int32_t stop_web_service, std::int32_t flag) {
        (void)realm, (void)other_info, (void)stop_web_service, (void)flag;
        return com::E_NOTIMPL;
    }
};
inline const com::Guid IWebServerSetup::kIid =
    com::MakeGuid("{C4F8B5BB-084A-4F22-981B-AF43C32EEB09}");
using IWebServerUsers = IWebServerSetup;

// The parts of a connection string: pairs key=value split at ";" (a value in braces may hold
// ";"), keys as written. DSN, UID and PWD must be there; DATABASE may be missing (empty).
// 0x40200, or 0x4100E after its log line.
EStatus ParseConnectionString(const char* text, std::string* dsn, std::string* uid,
                              std::string* pwd, std::string* database);

// The store name field: whether a typed character is taken (and as what). Backspace always is.
bool StoreNameTakes(const std::string& current, char typed, char& taken);
inline constexpr std::size_t kStoreNameLimit = 10;

// The web server's users: true with the text, or false (no_component set when none is
// configured).
bool GetWebServerUsers(std::string& users, bool& no_component);

// The data-source dialog that "Database..." opens: a data source of the driver manager's list,
// its user and password. OK connects without prompting.
class DataSourceDialog {
  public:
    explicit DataSourceDialog(std::string start);
    std::vector<std::string> names;  // from the driver manager, sorted
    std::string dsn, uid, pwd;
    // The completed connection string after OK.
    std::string result;
};
// Runs the dialog to its end: true for OK. Without a runner every prompt is cancelled.
using DataSourceDialogRunner = std::function<bool(DataSourceDialog&)>;
DataSourceDialogRunner SetDataSourceDialogRunner(DataSourceDialogRunner runner);

class AddStoreDialog {
  public:
    static constexpr int kConfigure = 1, kCancel = 2, kStoreName = 1016, kAdmin = 1017,
                         kDsnText = 1018, kDatabase = 1019, kDevelopment = 201, kProduction = 202,
                         kCards = 1041, kDeleteCards = 1024, kComponent = 206, kTopText = 1039;
    enum Result { kOpen = 0, kConfigured = 1, kCancelled = 2, kClosedItself = 3 };

    AddStoreDialog(com::Object* mtil, std::string store, bool sample, com::Object* manager);

    // The dialog's start; kClosedItself after its report, else kOpen.
    Result Start();
    // A character typed into the store name; false (with a beep) when refused.
    bool Type(char c);
    // The store name replaced at once (pasted); cut to the limit, letters in lower case.
    void Paste(const std::string& text);
    void LeaveStoreName();
    // The administrator chosen by position in the sorted list, -1 for none.
    void SelectAdmin(int position);
    void SelectComponent(int position);
    void SelectCards(std::set<std::size_t> positions);
    Result Press(int id);

    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;
    const std::string& StoreName() const { return store_; }
    const std::vector<std::string>& Admins() const { return admins_; }
    const std::string& Admin() const { return admin_; }
    const std::vector<std::string>& Cards() const { return cards_; }
    const std::vector<std::string>& Components() const { return component_names_; }
    // The connection text as shown: the password masked.
    std::string ShownConnection() const;
    const std::string& TopText() const { return top_text_; }
    int StoreType() const { return type_; }
    Result End() const { return end_; }

    // After Configure.
    com::Ptr<com::Object> store_context, merchant_context;
    bool production = false;

  private:
    void UpdateConfigure();
    void LoadCards(const std::string& file);
    void FillFromMerchant();
    bool LookUp(const std::string& name);
    Result Configure();

    com::Object* mtil_;
    com::Object* manager_;
    com::Ptr<com::Object> own_manager_;
    bool sample_;
    std::string main_dir_, store_, looked_up_, admin_, connection_, component_;
    bool dsn_chosen_ = false, database_enabled_ = true, name_enabled_ = true,
         configure_enabled_ = false, mcs_present_ = false, radios_enabled_ = true,
         delete_enabled_ = false;
    std::vector<std::string> admins_, cards_, component_names_, component_clsids_;
    std::set<std::size_t> selected_cards_;
    int type_ = -1, radio_ = -1;
    std::string acquirer_file_, production_file_, top_text_;
    Result end_ = kOpen;
};

// Runs the Add Store dialog to its end (after Start). Without a runner it is cancelled.
using AddStoreDialogRunner = std::function<int(AddStoreDialog&)>;
AddStoreDialogRunner SetAddStoreDialogRunner(AddStoreDialogRunner runner);

// Interactive creation: the Add Store dialog, AddStore, then one acquirer dialog per acquirer;
// a failure or cancel after AddStore removes the store again.
EStatus PromptStore(const std::string& store, com::Object* manager, bool sample);

}  // namespace storekeep

extern "C" {
EStatus PromptStore(const char16_t* store, void* parent, com::Object* manager, const char16_t* text,
                    int sample);
// The driver manager's data sources offered in our dialog; the buffer holds the starting
// connection string and gets the completed one (size in characters).
EStatus PromptDSN(void* parent, char16_t* buffer, int size);
}
