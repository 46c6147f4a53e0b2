#pragma once
// The hub's own setup pages without a toolkit: automatic close or settle and the other hub
// administration settings, the two program passwords, the merchants and workstations pages of
// the Setup sheet, and the transaction encryption key page (which no sheet of the hub shows).
#include <cstdint>
#include <functional>
#include <string>

#include "base/types.h"
#include "registry/profile.h"
#include "ui/property_sheet.h"
#include "ui/spin_button.h"

namespace orlen {

// "Admin": the hub administration record's schedule, options, retries and data directory.
class CHubAdminPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 306, kIdMode = 1013, kIdHour = 1039, kIdMinute = 1040,
                         kIdAmPm = 1041, kIdSpin = 1042, kIdReject = 1015, kIdLogNotApproved = 1016,
                         kIdRetries = 1048, kIdDataDirectory = 1017, kIdBrowse = 1046;
    // The field holds 257 bytes with its terminating zero.
    static constexpr int kDataDirectoryLimit = 256;

    explicit CHubAdminPage(const Byte* hubAdminRecord);
    static std::string Caption() { return "Admin"; }
    void OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void Store(Byte* hubAdminRecord) const;

    // The time boxes, as the window reports them: the focus came into a box (the spin follows
    // it), a box's text changed, the focus left a box, the spin was clicked (it steps the box it
    // follows and writes its number there).
    void OnFocus(int controlId);
    void OnChanged(int controlId);
    void OnLeave(int controlId);
    void OnSpin(int delta);
    // Browse: the chosen folder, or empty when the picker was cancelled.
    std::function<std::string(const std::string& start)> browse;
    bool OnClicked(int controlId);

    int mode = -1, reject = 0, logNotApproved = 0, retries = 0;
    std::string hour, minute, amPm, dataDirectory;
    ui::SpinButton spin;
    // The selection the last change left in its box (from, to; -1 to: the end).
    int selectionFrom = 0, selectionTo = 0;

  private:
    void ChangeTimeBox(int controlId, int high);
    std::string previousHour_, previousAmPm_;
    bool spinClicked_ = false;
};

// "Passwords": the setup password ("data4") and the application password ("data3").
class CAdministrativePage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 139, kIdSetup = 1099, kIdSetupConfirm = 1186,
                         kIdApplication = 1187, kIdApplicationConfirm = 1008;
    static std::string Caption() { return "Passwords"; }
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnKillActive() override;
    // Typing in a box marks its group as changed.
    void OnChanged(int controlId);
    // The changed groups into the profile's "init" section.
    void Store(registry::Profile& profile) const;

    std::string setup, setupConfirm, application, applicationConfirm;
    bool setupChanged = false, applicationChanged = false;
};

// "Merchants": Add Merchant Account makes one at once.
class CHubMerchantPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 146, kIdAdd = 1032;
    static std::string Caption() { return "Merchants"; }
    std::function<void()> addMerchant;
    bool OnClicked(int controlId) {
        if (controlId == kIdAdd && addMerchant) addMerchant();
        return controlId == kIdAdd;
    }
};

// "Network/Workstations": the hub's listening port; Add Workstations makes one at once.
class CHubWorkstationPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 147, kIdPort = 1038, kIdAdd = 1033;
    static std::string Caption() { return "Network/Workstations"; }
    void DoDataExchange(ui::CDataExchange& dx) override;
    std::function<void()> addWorkStation;
    bool OnClicked(int controlId) {
        if (controlId == kIdAdd && addWorkStation) addWorkStation();
        return controlId == kIdAdd;
    }
    int port = 0;
};

// "Transaction Encrypt": a key of exactly four digits, typed twice. The boxes start empty; the
// current key is kept only to warn that changing it loses old history.
class CTransPasswordPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 310, kIdKey = 1052, kIdConfirm = 1053;
    static constexpr const char* kWarning =
        "Please note: Changing the master encryption key can result in the inability to decrypt "
        "transaction history.";
    static constexpr const char* kNotDigits = "The encryption key must be 4 numeric digits.";
    static constexpr const char* kMismatch =
        "Passwords do not match.  Please re-key both passwords.";
    // The current key (empty: none).
    explicit CTransPasswordPage(std::string currentKey) : startingKey(std::move(currentKey)) {}
    static std::string Caption() { return "Transaction Encrypt"; }
    bool OnSetActive() override;
    bool OnKillActive() override;
    void DoDataExchange(ui::CDataExchange& dx) override;

    std::string startingKey, key, confirmation;
    bool warned = false;
};

}  // namespace orlen
