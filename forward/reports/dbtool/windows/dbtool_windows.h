#pragma once
// The utility's windows over their logic: the "Connect to Database" dialog and the main dialog
// with the windows its buttons open.
#include "dbtool/database_utility.h"
#include "common/login_dialog.h"

namespace fwd {

// Shows the login dialog modally; true when it closed with OK.
bool ShowLoginWindow(CDatabaseLoginDlg& model);
// The main window, modal, until Exit.
void ShowMainWindow(CDatabaseUtilityApp& app);

}  // namespace fwd
