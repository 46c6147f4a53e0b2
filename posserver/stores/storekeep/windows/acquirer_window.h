#pragma once
// The acquirer dialogs' windows: each control carries the model's id and hands its changes to
// the model, which decides what is enabled and when the dialog ends.
#include <wx/dialog.h>

#include "storekeep/acquirer_dialogs.h"

class wxButton;
class wxListBox;
class wxTextCtrl;

namespace storekeep {

class AcquirerWindow : public wxDialog {
  public:
    AcquirerWindow(wxWindow* parent, AcquirerDialog& model);
    wxWindow* Control(int id) const { return FindWindow(id); }

  private:
    // Puts the model's terminal ids and enabled buttons on screen.
    void ShowModel();
    void Press(int id);

    AcquirerDialog& model_;
    wxListBox* list_ = nullptr;
};

// Shows every acquirer dialog as a window over the parent (may be null).
void InstallAcquirerWindows(wxWindow* parent);

}  // namespace storekeep
