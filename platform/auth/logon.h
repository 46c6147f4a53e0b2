#pragma once
// Log-on of a system account by name and password, with the groups the account is in. The
// system's authenticator asks PAM (service $ZOV_PAM_SERVICE, else "tessaro"); tests put their
// own in place. Passwords are handed on and never kept or logged.
#include <string>
#include <vector>

namespace auth {

enum class LogonStatus {
    kLoggedOn,
    kRefused,
    // This process may not check other users' passwords: it is neither root nor in the
    // shadow group.
    kPrivilegeNotHeld,
};

struct LogonResult {
    LogonStatus status = LogonStatus::kRefused;
    // The account's groups by name, when logged on.
    std::vector<std::string> groups;
};

class Authenticator {
  public:
    virtual ~Authenticator() = default;
    virtual LogonResult LogOn(const std::string& user, const std::string& password) = 0;
};

// The authenticator in use: a test's, else (in the test build only) the file $ZOV_AUTH_FILE
// names, else the system's.
Authenticator& Authentication();
// Not owned; nullptr goes back to the default.
void SetAuthenticator(Authenticator* authenticator);

std::string PamServiceName();

// Asks PAM; the groups come from Groups().
class PamAuthenticator : public Authenticator {
  public:
    LogonResult LogOn(const std::string& user, const std::string& password) override;
};

// A fixed table for tests: a logon is the user's password, and its groups are the user's.
class FixedAuthenticator : public Authenticator {
  public:
    void AddUser(std::string user, std::string password, std::vector<std::string> groups);
    // Every logon then reports the privilege as missing.
    void SetPrivilegeNotHeld(bool missing) { no_privilege_ = missing; }
    LogonResult LogOn(const std::string& user, const std::string& password) override;

  private:
    struct User {
        std::string name, password;
        std::vector<std::string> groups;
    };
    std::vector<User> users_;
    bool no_privilege_ = false;
};

}  // namespace auth
