#pragma once
// The outside components the installer drives are store management's interfaces: the web
// server's component and the commerce server's store manager.
#include "storekeep/add_store.h"
#include "storekeep/setup_objects.h"

namespace setup {

using storekeep::IWebServerSetup;

}  // namespace setup
