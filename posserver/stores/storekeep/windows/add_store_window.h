#pragma once
// The Add Store dialog's window: each control carries the model's id; typed characters go to the
// model one by one, so the field shows only what the model took.
#include <wx/dialog.h>

#include "storekeep/add_store.h"

namespace storekeep {

class AddStoreWindow : public wxDialog {
  public:
    AddStoreWindow(wxWindow* parent, AddStoreDialog& model);
    wxWindow* Control(int id) const { return FindWindow(id); }

  private:
    void Repaint();
    void Press(int id);

    AddStoreDialog& model_;
};

// Shows the Add Store dialog (and the data-source prompt) as windows over the parent.
void InstallAddStoreWindows(wxWindow* parent);

}  // namespace storekeep
