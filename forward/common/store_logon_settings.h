#pragma once
// One store's logon to its server, kept under the store's key of the store list: "Username",
// "Password" (scrambled binary, which hides it from a casual look and nothing more), "SessionId"
// and "AutomaticLogon". The password goes to the server and the registry only, never to a log.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/registry_access.h"

namespace fwd {

class CStoreLogonSettings {
  public:
    CStoreLogonSettings();

    const std::string& GetUsername() const { return username_; }
    void SetUsername(std::string_view v) { username_ = v; }
    const std::string& GetPassword() const { return password_; }
    void SetPassword(std::string_view v) { password_ = v; }
    const std::string& GetStoreName() const { return store_name_; }
    void SetStoreName(std::string_view v) { store_name_ = v; }
    std::int32_t GetSessionId() const { return session_id_; }
    void SetSessionId(std::int32_t v) { session_id_ = v; }
    bool GetAutomaticLogon() const { return automatic_logon_; }
    void SetAutomaticLogon(bool v) { automatic_logon_ = v; }

    // Keeps the name; 0 (the rest untouched) when the store has no user name, else 1.
    int Load(std::string_view store_name);
    // The four values under the kept name, the key created on demand; 0 at the first failure.
    int Save();

  private:
    std::string username_, password_, store_name_;
    std::int32_t session_id_ = -1;
    bool automatic_logon_ = false;
    CRegistryAccess registry_;
};

}  // namespace fwd
