#pragma once
// The utility's windows over their logic: the shared login window and the main dialog with the
// windows its buttons open.
#include "dbtool/database_utility.h"
#include "common/windows/login_window.h"

namespace fwd {

// The main window, modal, until Exit.
void ShowMainWindow(CDatabaseUtilityApp& app);

}  // namespace fwd
