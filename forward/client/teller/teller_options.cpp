#include "teller_options.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "common/store_information.h"
#include "win32/profile_file.h"

namespace teller {
namespace {

constexpr const char* kUserLabels[] = {"UserDefined1", "UserDefined2", "UserSequenceNumber"};
constexpr const char* kUserShows[] = {"ShowUserDefined1", "ShowUserDefined2",
                                      "ShowUserSequenceNumber"};

}  // namespace

CTellerOptions::CTellerOptions() : registry_(fwd::kServerValueSize) {
    registry_.SetRootKey(registry::Hive::CurrentUser);
    registry_.SetBaseKey(kOptionsBase);
    registry_.UseDefaultKeySecurity();
}

int CTellerOptions::GetPredialField() {
    return std::atoi(registry_.GetString("Options", "Predial Field").c_str());
}

std::string CTellerOptions::GetProbeAddress() {
    const std::string v = registry_.GetString("Options", "Probe Address");
    return v.empty() ? kProbeAddressDefault : v;
}

std::string CTellerOptions::GetUserLabel(int index) {
    return registry_.GetString("UserDefined", kUserLabels[index]);
}
bool CTellerOptions::GetShowUser(int index) {
    return registry_.GetBool("UserDefined", kUserShows[index]) == 1;
}
void CTellerOptions::SetUserLabel(int index, const std::string& v) {
    registry_.SetString("UserDefined", kUserLabels[index], v);
}
void CTellerOptions::SetShowUser(int index, bool v) {
    registry_.SetBool("UserDefined", kUserShows[index], v ? 1 : 0);
}
bool CTellerOptions::GetTypeEnabled(TxType type) {
    return registry_.GetBool("TransactionTypes", Type(type).name) == 1;
}

void CTellerOptions::ImportIfNeeded() {
    if (registry_.KeyExists("Options")) return;
    const std::string file = fwd::kStoreProfileFile;
    const auto flag = [&](const char* section, const char* name, int def) {
        registry_.SetBool(section, name,
                          win32::get_private_profile_int(section, name, def, file) ? 1 : 0);
    };
    const auto text = [&](const char* section, const char* name, const char* def) {
        registry_.SetString(section, name,
                            win32::get_private_profile_string(section, name, def, 128, file));
    };
    flag("Options", "Automatic Resize Window", 0);
    flag("Options", "Display Toolbar", 1);
    flag("Options", "Login at Startup", 0);
    flag("Options", "Open Transaction", 0);
    text("Options", "Default Transaction Type", "Passive Authorization");
    text("Options", "MRU Merchant Name", "");
    flag("Options", "Show Details", 0);
    flag("Options", "Show Purchasing Card Fields", 0);
    flag("Options", "Send Predial", 0);
    registry_.SetString("Options", "Predial Field",
                        std::to_string(win32::get_private_profile_int("Options", "Predial Field", 3, file)));
    for (int i = 0; i < 3; ++i) {
        text("UserDefined", kUserLabels[i], "");
        flag("UserDefined", kUserShows[i], 0);
    }
    if (registry_.KeyExists("TransactionTypes")) return;
    for (int t = 0; t < kTypeCount; ++t)
        registry_.SetBool("TransactionTypes", Type(static_cast<TxType>(t)).name, 0);
    const std::string keys = win32::get_private_profile_keys("TransactionTypes", "NONE", 512, file);
    if (keys == std::string("NONE")) return;
    for (const std::string& key : win32::split_zero_separated(keys))
        for (int t = 0; t < kTypeCount; ++t)
            if (key == Type(static_cast<TxType>(t)).name)
                registry_.SetBool("TransactionTypes", key, 1);
}

std::string TellerUserName(const std::string& probeAddress) {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return std::string(pw->pw_name).substr(0, 31);
    in_addr found{};
    char host[256] = {};
    addrinfo hints{}, *list = nullptr;
    hints.ai_family = AF_INET;
    if (gethostname(host, sizeof host - 1) == 0 && getaddrinfo(host, nullptr, &hints, &list) == 0) {
        if (list) found = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
        freeaddrinfo(list);
    }
    const int s = found.s_addr ? -1 : socket(AF_INET, SOCK_DGRAM, 0);
    if (s >= 0) {
        sockaddr_in probe{};
        probe.sin_family = AF_INET;
        probe.sin_port = htons(7);
        if (inet_pton(AF_INET, probeAddress.c_str(), &probe.sin_addr) == 1 &&
            connect(s, reinterpret_cast<sockaddr*>(&probe), sizeof probe) == 0) {
            sockaddr_in local{};
            socklen_t size = sizeof local;
            if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) == 0)
                found = local.sin_addr;
        }
        close(s);
    }
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &found, text, sizeof text);
    return text;
}

}  // namespace teller
