#pragma once
// The base of every station dialog: tips and help of its controls from the station's help
// texts, by the main frame's two switches. A modal dialog empties the help pane first.
#include <wx/dialog.h>

namespace station {

// Binds every control below `root` to its tip and help (for windows that are no ZQDialog, such
// as the pages of a property sheet).
void BindControlToolTips(wxWindow* root);

class ZQDialog : public wxDialog {
  public:
    // templateId: the dialog's resource id, also the help id of the dialog itself.
    ZQDialog(int templateId, wxWindow* parent, bool activeDialog, const wxString& title = {},
             long style = wxDEFAULT_DIALOG_STYLE);

    int ShowModal() override;
    int TemplateId() const { return templateId_; }
    bool IsActiveDialog() const { return activeDialog_; }

  protected:
    // Binds every control of the dialog to its tip and help; derived dialogs call it once their
    // controls exist.
    void CreateDialogToolTips();

  private:
    int templateId_;
    bool activeDialog_;
};

}  // namespace station
