#pragma once
// The stores the server settles for, looked up from the configuration: each valid store stands
// for its batch controller until the controllers exist. Lookups compare exactly.
#include <string_view>

#include "config/server_configuration.h"

namespace fwd {

// The index of the valid store with that merchant and store number (the last match wins); -1.
long FindStore(CServerConfiguration& config, std::string_view merchant, std::string_view store);
// True for a valid store: one that has a controller.
bool HasStoreController(CServerConfiguration& config, long store);

}  // namespace fwd
