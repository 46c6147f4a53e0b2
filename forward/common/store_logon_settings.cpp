#include "common/store_logon_settings.h"

#include "common/store_information.h"

namespace fwd {

CStoreLogonSettings::CStoreLogonSettings() : registry_(kLibraryValueSize) {
    registry_.SetBaseKey(kStoreInformationKey);
}

int CStoreLogonSettings::Load(std::string_view store_name) {
    store_name_ = store_name;
    username_ = registry_.GetString(store_name_, "Username");
    if (username_.empty()) return 0;
    password_ = registry_.GetScrambledString(store_name_, "Password");
    session_id_ = registry_.GetDWord(store_name_, "SessionId");
    automatic_logon_ = registry_.GetBool(store_name_, "AutomaticLogon") == 1;
    return 1;
}

int CStoreLogonSettings::Save() {
    if (!registry_.SetString(store_name_, "Username", username_)) return 0;
    if (!registry_.SetScrambledString(store_name_, "Password", password_)) return 0;
    if (!registry_.SetDWord(store_name_, "SessionId", session_id_)) return 0;
    return registry_.SetBool(store_name_, "AutomaticLogon", automatic_logon_ ? 1 : 0) ? 1 : 0;
}

}  // namespace fwd
