// The test build's accounts: lines "user:password:group,group" in the file $ZOV_AUTH_FILE
// names, read at each logon, so that a server run as a test's child logs users on without
// system accounts. Only the test build compiles this file.
#include <cstdlib>
#include <fstream>
#include <string>

#include "auth/logon.h"

namespace auth {

namespace {

class FileAuthenticator : public Authenticator {
  public:
    LogonResult LogOn(const std::string& user, const std::string& password) override {
        LogonResult result;
        const char* path = std::getenv("ZOV_AUTH_FILE");
        std::ifstream file(path ? path : "");
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto first = line.find(':');
            const auto second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos) continue;
            if (line.substr(0, first) != user ||
                line.substr(first + 1, second - first - 1) != password)
                continue;
            result.status = LogonStatus::kLoggedOn;
            std::string groups = line.substr(second + 1);
            for (std::size_t at = 0; at <= groups.size();) {
                std::size_t comma = groups.find(',', at);
                if (comma == std::string::npos) comma = groups.size();
                if (comma > at) result.groups.push_back(groups.substr(at, comma - at));
                at = comma + 1;
            }
            break;
        }
        return result;
    }
};

}  // namespace

Authenticator* FileAuthenticatorFromEnvironment() {
    const char* path = std::getenv("ZOV_AUTH_FILE");
    if (!path || !*path) return nullptr;
    static FileAuthenticator file;
    return &file;
}

}  // namespace auth
