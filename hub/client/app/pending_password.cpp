#include "pending_password.h"

#include "registry/profile.h"

namespace orlen {

bool CheckProgramPassword(const registry::Profile& profile, const std::string& entry) {
    const std::string value = profile.get_string("init", entry);
    return value.empty() || value == "password";
}

}  // namespace orlen
