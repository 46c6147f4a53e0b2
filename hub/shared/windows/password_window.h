#pragma once
// The program password dialog on the toolkit, over its model.
#include <wx/window.h>

#include "shared/program_password.h"

namespace orlen {

// Modal; true when it ended with OK.
bool RunProgramPasswordWindow(wxWindow* parent, CProgramPasswordDlg& model);

}  // namespace orlen
