#pragma once
// Stand-in for the program password until its own issue builds it: the check passes when the
// profile entry holds "password" (no password set) or nothing.
#include <string>

namespace registry {
class Profile;
}

namespace orlen {

bool CheckProgramPassword(const registry::Profile& profile, const std::string& entry);

}  // namespace orlen
