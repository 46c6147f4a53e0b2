#pragma once
// Creates the window of a run-time dialog description as a child of parent: a panel (scrolled
// when the description asks for a vertical scroll bar) holding one wx control per item, placed
// by the parent's dialog units.
#include <wx/dialog.h>
#include <wx/window.h>

#include "ui/dialog_description.h"

namespace ui {

wxWindow* CreateDialogWindow(wxWindow* parent, const DialogDescription& description);

// A resource module's dialog template as a dialog of its caption and size (not shown).
wxDialog* CreateTemplateDialog(wxWindow* parent, const win32::DialogTemplate& dialog);

}  // namespace ui
