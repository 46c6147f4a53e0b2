#pragma once
// The component's property page and the security dialog it opens, as models the windows (or a
// driver without a display) sit on. The page edits the component's two dispatch properties; the
// store list editor and the security dialog write the registry themselves.
#include <functional>
#include <string>
#include <vector>

#include "com/com.h"
#include "payment_ccauth.h"

namespace yvauth {

inline constexpr int kStoreComboId = 1001, kAuthorizeOnlyId = 1002, kConfigureId = 1003,
                     kSecurityId = 1004;
inline constexpr char kPageTitle[] = "Tessaro Payment Component";
inline constexpr char kPageDescription[] =
    "Select the tessaro store name to be used.  To add a store, click the configure button.  If "
    "authorize only is checked (default) a authorize only transaction will be performed.  If it "
    "is unchecked, an active purchase will be performed.";

// The security dialog's values; the login fields are enabled while the automatic logon is on.
struct CStoreSecurityDlg {
    std::string store_name, login_name, password;
    bool automatic_logon = false;
    bool LoginEnabled() const { return automatic_logon; }
};

class CPaymentCCAuthPpg : public com::Object,
                          public com::IPropertyPage,
                          public com::TableDispatch,
                          private com::ModuleUsage<AuthModule> {
  public:
    CPaymentCCAuthPpg();
    void* QueryInterface(const com::Guid& iid) override;

    com::HRESULT SetObjects(std::vector<com::Ptr<com::Object>> objects) override;
    com::HRESULT Activate() override;
    com::HRESULT Apply() override;
    com::HRESULT IsPageDirty() override { return dirty_ ? com::S_OK : com::S_FALSE; }

    // The controls by name: "StoreName" (the combo box's selected text) and "AuthorizeOnly".
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    const std::vector<std::string>& StoreNames() const { return names_; }
    // The selected entry (-1: none) and its text.
    int selected() const { return selected_; }
    std::string SelectedText() const;
    void Select(int index);
    bool authorize_only() const { return authorize_only_; }
    void SetAuthorizeOnly(bool on);
    bool SecurityEnabled() const { return security_enabled_; }

    // "&Configure...": the store list editor runs, the list is read again and the selection kept
    // by prefix. "&Security...": the selected store's logon settings in the dialog, saved on OK.
    void OnConfigure();
    void OnSecurity();
    // The windows of the two dialogs; without them the buttons change nothing.
    std::function<void()> runStoreEditor;
    std::function<bool(CStoreSecurityDlg&)> runSecurity;

  protected:
    std::span<const com::DispatchMember> Members() const override;

  private:
    void FillStores();

    std::vector<com::Ptr<com::Object>> objects_;
    com::PropertyBinding binding_{{"StoreName", "AuthorizeOnly"}};
    std::vector<std::string> names_;
    int selected_ = -1;
    bool authorize_only_ = true;
    bool security_enabled_ = false;
    bool dirty_ = false;
};

}  // namespace yvauth
