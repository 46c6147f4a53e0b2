#pragma once
// The setup sheet's window: one thin wx page per page model, each control mirroring the model's
// control of the same id. Tabs with OK and Cancel, or Back, Next or Finish and Cancel as a
// wizard.
#include <wx/dialog.h>

namespace orlen {

class ClientSetupSheet;

// Modal; true unless cancelled. `shown` is the dialog while it is up (for a stop request).
bool RunSetupSheetWindow(wxWindow* parent, ClientSetupSheet& sheet, wxDialog*& shown);

}  // namespace orlen
