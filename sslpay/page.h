#pragma once
// The component's property page and its currency, security and about dialogs, as models with no
// toolkit type: the window classes show them, tests drive them directly.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/com.h"
#include "component.h"

namespace sslpay {

// Control identifiers of the page.
enum PageControl {
    kApplyWhenList = 2043,
    kMethodEdit = 213,
    kSecretEdit = 206,
    kZridEdit = 210,
    kHostLocationEdit = 209
};

class SSLCreditPaymentPage {
  public:
    // The texts of list 2043, by ApplyWhen.
    static const std::vector<std::string>& ApplyWhenTexts();

    // The first time only, reads every property of each object (the last one's values stay);
    // E_FAIL for an object without the component's interface.
    com::HRESULT Activate(const std::vector<com::Ptr<com::Object>>& objects);
    // Puts the edits and the dialogs' values into each object, then clears the changed flag.
    com::HRESULT Apply(const std::vector<com::Ptr<com::Object>>& objects);
    // A control's text or selection changed: once loaded, the page is changed, and the first
    // change tells the site (status 3: dirty, wants validation).
    void ControlChanged();
    // The site's status callback.
    std::function<void(int)> onStatus;
    // Opens the maker's site (the installation's "SiteAddress" beside the registration) in the
    // desktop's browser; a failure is shown in a message box. Always succeeds.
    com::HRESULT Help(const Identity& identity) const;

    // The edits and the list's selection.
    std::string zrid, secret, method, hostLocation;
    int applyWhen = 0;
    // What the dialogs edit.
    std::string proxyPassword, proxyUsername, serverPassword, serverUsername, currencyCode;
    int currencyDigits = 0;
    std::int32_t verify = 1;
    // Read-only texts for the about dialog.
    std::string productName, productVersion, componentName, fileName, fileVersion, legalCopyright;
    bool loaded = false, changed = false;
};

struct Currency {
    const char* name;
    const char* code;
    int digits;
};

class CurrencyDialog {
  public:
    explicit CurrencyDialog(SSLCreditPaymentPage& page);
    // "Unlisted Currency" and the table's names (list 3203).
    static const std::vector<Currency>& Table();
    std::vector<std::string> Names() const;
    // Shows the selection's code and digits (a listed one fixes both and disables the combos).
    void Select(int index);
    int selection() const { return selection_; }
    bool combosEnabled() const { return selection_ == 0; }
    std::string code;  // combo 3201, at most 3 characters taken
    int digits = 0;    // list 3202's index
    // Stores what differs from the page's values and marks the page changed.
    void Ok();

  private:
    SSLCreditPaymentPage& page_;
    int selection_ = 0;
};

class SecurityDialog {
  public:
    explicit SecurityDialog(SSLCreditPaymentPage& page);
    std::string serverUsername, serverPassword, serverConfirm, proxyUsername, proxyPassword,
        proxyConfirm;
    bool verify = true;
    // Empty when the dialog may close (the values are then stored); otherwise the message to
    // show, with the focus put on focusControl.
    std::string Ok();
    int focusControl = 0;

  private:
    SSLCreditPaymentPage& page_;
};

// The maker's site: the installation's value, else a default.
std::string SiteAddress(const Identity& identity);

// The about dialog's caption and six texts (230 to 235).
std::string AboutCaption(const std::string& pageTitle);
std::vector<std::string> AboutTexts(const SSLCreditPaymentPage& page);

// The page's class object: IPropertyPage over the model, and its edits reachable by name
// ("ZRID", "Secret", "Method", "HostLocation", "ApplyWhen") for a host without windows.
class SSLCreditPaymentPPG : public com::Object, public com::IPropertyPage, public com::IDispatch {
  public:
    explicit SSLCreditPaymentPPG(const Identity& identity = kPlainBuild) : identity_(identity) {}
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT SetObjects(std::vector<com::Ptr<com::Object>> objects) override;
    com::HRESULT Activate() override;
    com::HRESULT Apply() override;
    com::HRESULT IsPageDirty() override;
    com::HRESULT Invoke(std::string_view name, com::DispatchKind kind,
                        std::vector<com::Variant>& args, com::Variant* result) override;
    SSLCreditPaymentPage& model() { return model_; }
    const Identity& identity() const { return identity_; }

  private:
    const Identity& identity_;
    std::vector<com::Ptr<com::Object>> objects_;
    SSLCreditPaymentPage model_;
};

}  // namespace sslpay
