#pragma once
// The password dialogs over their models.
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "common/windows/zq_dialog.h"
#include "shell/passwords.h"

class wxTextCtrl;
class wxChoice;
class wxStaticText;
class wxButton;

namespace station {

// Shows a model's failed check: the message, then the focus (and selection) on the field.
void ShowPasswordOutcome(const PasswordOutcome& outcome, const std::vector<wxTextCtrl*>& fields,
                         bool plainBox);

class CPasswordDlg : public ZQDialog {
  public:
    // Without a feature name the dialog is in its general form.
    CPasswordDlg(wxWindow* parent, PasswordEntry& entry, const std::string& featureName);
    wxTextCtrl* Field() const { return field_; }

  private:
    PasswordEntry& entry_;
    wxTextCtrl* field_;
};

class CAppPasswordDlg : public wxDialog {
  public:
    CAppPasswordDlg(wxWindow* parent, registry::Profile& profile);
    wxTextCtrl* Field() const { return field_; }

  private:
    wxTextCtrl* field_;
};

class CCreatePasswordDlg : public ZQDialog {
  public:
    explicit CCreatePasswordDlg(wxWindow* parent);
    CreatePassword model;
    wxTextCtrl *password, *confirmation;
};

class CChangePasswordDlg : public ZQDialog {
  public:
    CChangePasswordDlg(wxWindow* parent, const std::string& stored);
    ChangePassword model;
    wxTextCtrl *oldPassword, *newPassword, *confirmation;
};

class CPasswordSetupDlg : public ZQDialog {
  public:
    CPasswordSetupDlg(wxWindow* parent, registry::Profile& profile,
                      const std::vector<MenuList>& menus,
                      const std::vector<ProtectablePage> (&pages)[3]);

  private:
    void ShowChoice();
    PasswordSetup setup_;
    wxChoice *forms_, *items_;
    wxStaticText* label_;
    wxButton *create_, *change_, *remove_;
};

}  // namespace station
