#include "dbtool/server_settings.h"

#include <algorithm>

#include "common/frame.h"

namespace fwd {

CServerSettings::CServerSettings() : root_(kServerValueSize) { root_.SetBaseKey(kServerSettingsKey); }

std::string CServerSettings::GetDatabasePassword() {
    const std::string& stored = root_.GetString("", "DatabasePassword");
    const Bytes clear = UnscrambleBuffer(Bytes(stored.begin(), stored.end()));
    return std::string(clear.begin(), clear.end());
}

bool CServerSettings::SetDatabasePassword(std::string_view password) {
    const Bytes scrambled = ScrambleBuffer(Bytes(password.begin(), password.end()));
    if (std::find(scrambled.begin(), scrambled.end(), 0) != scrambled.end()) return false;
    root_.SetString("", "DatabasePassword", std::string(scrambled.begin(), scrambled.end()));
    return true;
}

}  // namespace fwd
