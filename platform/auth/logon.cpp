#include "auth/logon.h"

#include <security/pam_appl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "auth/groups.h"

namespace auth {

// The test build's stand-in for the system's accounts, in auth_file.cpp.
Authenticator* FileAuthenticatorFromEnvironment();

namespace {

std::atomic<Authenticator*> chosen{nullptr};

// Answers PAM's password prompts with the given password; every other prompt gets nothing.
int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    auto* reply = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!reply) return PAM_BUF_ERR;
    const char* password = static_cast<const char*>(data);
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) reply[i].resp = ::strdup(password);
    }
    *responses = reply;
    return PAM_SUCCESS;
}

bool MayCheckOtherUsers() {
    if (::geteuid() == 0) return true;
    const auto self = Groups().UserName(::geteuid());
    if (!self) return false;
    for (const auto& group : Groups().UserGroups(*self))
        if (group == "shadow") return true;
    return false;
}

}  // namespace

std::string PamServiceName() {
    const char* name = std::getenv("ZOV_PAM_SERVICE");
    return name && *name ? name : "tessaro";
}

LogonResult PamAuthenticator::LogOn(const std::string& user, const std::string& password) {
    LogonResult result;
    if (!MayCheckOtherUsers()) {
        result.status = LogonStatus::kPrivilegeNotHeld;
        return result;
    }
    pam_conv conversation{Converse, const_cast<char*>(password.c_str())};
    pam_handle_t* handle = nullptr;
    if (::pam_start(PamServiceName().c_str(), user.c_str(), &conversation, &handle) != PAM_SUCCESS)
        return result;
    int rc = ::pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (rc == PAM_SUCCESS) rc = ::pam_acct_mgmt(handle, PAM_SILENT);
    ::pam_end(handle, rc);
    if (rc != PAM_SUCCESS) return result;
    result.status = LogonStatus::kLoggedOn;
    result.groups = Groups().UserGroups(user);
    return result;
}

void FixedAuthenticator::AddUser(std::string user, std::string password,
                                 std::vector<std::string> groups) {
    users_.push_back({std::move(user), std::move(password), std::move(groups)});
}

LogonResult FixedAuthenticator::LogOn(const std::string& user, const std::string& password) {
    LogonResult result;
    if (no_privilege_) {
        result.status = LogonStatus::kPrivilegeNotHeld;
        return result;
    }
    for (const auto& known : users_) {
        if (known.name != user || known.password != password) continue;
        result.status = LogonStatus::kLoggedOn;
        result.groups = known.groups;
    }
    return result;
}

Authenticator& Authentication() {
    if (Authenticator* set = chosen.load()) return *set;
    if (Authenticator* file = FileAuthenticatorFromEnvironment()) return *file;
    static PamAuthenticator system;
    return system;
}

void SetAuthenticator(Authenticator* authenticator) { chosen = authenticator; }

}  // namespace auth
