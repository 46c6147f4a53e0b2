// The release build knows no accounts but the system's.
#include "auth/logon.h"

namespace auth {

Authenticator* FileAuthenticatorFromEnvironment() { return nullptr; }

}  // namespace auth
