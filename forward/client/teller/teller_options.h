#pragma once
// The teller's options under HKEY_CURRENT_USER "SOFTWARE\Tessaro\Windows Client\", imported once
// from the legacy "ppaddr.ini" when the key has no "Options" yet.
#include <string>

#include "common/registry_access.h"
#include "teller_fields.h"

namespace teller {

inline constexpr char kOptionsBase[] = "SOFTWARE\\Tessaro\\Windows Client\\";
inline constexpr char kProbeAddressDefault[] = "192.0.2.1";

class CTellerOptions {
  public:
    CTellerOptions();

    bool GetAutomaticResize() { return Flag("Automatic Resize Window"); }
    bool GetDisplayToolbar() { return Flag("Display Toolbar"); }
    bool GetLoginAtStartup() { return Flag("Login at Startup"); }
    bool GetOpenTransaction() { return Flag("Open Transaction"); }
    std::string GetDefaultTransactionType() { return registry_.GetString("Options", "Default Transaction Type"); }
    std::string GetMruMerchantName() { return registry_.GetString("Options", "MRU Merchant Name"); }
    bool GetShowDetails() { return Flag("Show Details"); }
    bool GetShowPurchasingCardFields() { return Flag("Show Purchasing Card Fields"); }
    bool GetSendPredial() { return Flag("Send Predial"); }
    // The decimal text as a number; absent reads 0.
    int GetPredialField();
    std::string GetProbeAddress();
    std::string GetUserLabel(int index);  // 0, 1, 2: UserDefined1, UserDefined2, UserSequenceNumber
    bool GetShowUser(int index);
    bool GetTypeEnabled(TxType type);

    void SetAutomaticResize(bool v) { SetFlag("Automatic Resize Window", v); }
    void SetDisplayToolbar(bool v) { SetFlag("Display Toolbar", v); }
    void SetLoginAtStartup(bool v) { SetFlag("Login at Startup", v); }
    void SetOpenTransaction(bool v) { SetFlag("Open Transaction", v); }
    void SetDefaultTransactionType(const std::string& v) { registry_.SetString("Options", "Default Transaction Type", v); }
    void SetMruMerchantName(const std::string& v) { registry_.SetString("Options", "MRU Merchant Name", v); }
    void SetShowDetails(bool v) { SetFlag("Show Details", v); }
    void SetShowPurchasingCardFields(bool v) { SetFlag("Show Purchasing Card Fields", v); }
    void SetSendPredial(bool v) { SetFlag("Send Predial", v); }
    void SetPredialField(int v) { registry_.SetString("Options", "Predial Field", std::to_string(v)); }
    void SetUserLabel(int index, const std::string& v);
    void SetShowUser(int index, bool v);

    // When "Options" is missing: the legacy file's values (or their defaults) written once.
    void ImportIfNeeded();

  private:
    bool Flag(const char* name) { return registry_.GetBool("Options", name) == 1; }
    void SetFlag(const char* name, bool v) { registry_.SetBool("Options", name, v ? 1 : 0); }
    fwd::CRegistryAccess registry_;
};

// The user name sent with every request: the effective user's login name, at most 31
// characters; else the machine's IPv4 address found through the probe address.
std::string TellerUserName(const std::string& probeAddress);

}  // namespace teller
