#pragma once
// The "Connect to Database" window over the shared login model.
#include "common/login_dialog.h"

namespace fwd {

// Shows the login dialog modally; true when it closed with OK.
bool ShowLoginWindow(CDatabaseLoginDlg& model);

}  // namespace fwd
