#include "dialogs/windows/password_windows.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "registry/profile.h"
#include "shell/station_strings.h"

namespace station {
namespace {

std::string Text(const wxTextCtrl* field) { return std::string(field->GetValue().utf8_str()); }
wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

wxTextCtrl* AddField(wxWindow* dialog, wxSizer* sizer, int id, const std::string& label) {
    auto* field =
        new wxTextCtrl(dialog, id, wxEmptyString, wxDefaultPosition, wxSize(180, -1), wxTE_PASSWORD);
    field->SetMaxLength(kMaxPasswordLength);
    if (!label.empty()) sizer->Add(new wxStaticText(dialog, wxID_ANY, W(label)), 0, wxALL, 4);
    sizer->Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    return field;
}

void Finish(wxDialog* dialog, wxSizer* sizer) {
    sizer->Add(dialog->CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog->SetSizerAndFit(sizer);
    dialog->CentreOnParent();
}

}  // namespace

void ShowPasswordOutcome(const PasswordOutcome& outcome, const std::vector<wxTextCtrl*>& fields,
                         bool plainBox) {
    if (plainBox)
        StationMessageBox(S(outcome.message));
    else
        ShowMessage(outcome.message);
    wxTextCtrl* field = fields[static_cast<std::size_t>(outcome.field)];
    field->SetFocus();
    if (outcome.select) field->SelectAll();
}

CPasswordDlg::CPasswordDlg(wxWindow* parent, PasswordEntry& entry, const std::string& featureName)
    : ZQDialog(5009, parent, false), entry_(entry) {
    SetTitle(W(featureName.empty() ? S(11596) : S(57344)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (!featureName.empty())
        sizer->Add(new wxStaticText(this, 5411, W(featureName + S(11755))), 0, wxALL, 4);
    field_ = AddField(this, sizer, 5410, "");
    Finish(this, sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const PasswordOutcome o = entry_.OnOk(Text(field_));
        if (o.Ok()) EndModal(wxID_OK);
        else ShowPasswordOutcome(o, {field_}, false);
    }, wxID_OK);
    CreateDialogToolTips();
}

CAppPasswordDlg::CAppPasswordDlg(wxWindow* parent, registry::Profile& profile)
    : wxDialog(parent, 5035, W(S(57344))) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    field_ = AddField(this, sizer, 6820, "");
    Finish(this, sizer);
    Bind(wxEVT_BUTTON, [this, &profile](wxCommandEvent&) {
        const PasswordOutcome o = ApplicationPasswordOk(profile, Text(field_));
        if (o.Ok()) EndModal(wxID_OK);
        else ShowPasswordOutcome(o, {field_}, true);
    }, wxID_OK);
}

CCreatePasswordDlg::CCreatePasswordDlg(wxWindow* parent) : ZQDialog(5010, parent, false) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    password = AddField(this, sizer, 5420, "Password:");
    confirmation = AddField(this, sizer, 5421, "Confirm:");
    Finish(this, sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const PasswordOutcome o = model.OnOk(Text(password), Text(confirmation));
        if (o.Ok()) EndModal(wxID_OK);
        else ShowPasswordOutcome(o, {password, confirmation}, false);
    }, wxID_OK);
    CreateDialogToolTips();
}

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent, const std::string& stored)
    : ZQDialog(5011, parent, false), model{stored} {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    oldPassword = AddField(this, sizer, 5391, "Old password:");
    newPassword = AddField(this, sizer, 5390, "New password:");
    confirmation = AddField(this, sizer, 5392, "Confirm:");
    Finish(this, sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const PasswordOutcome o =
            model.OnOk(Text(oldPassword), Text(newPassword), Text(confirmation));
        if (o.Ok()) EndModal(wxID_OK);
        else ShowPasswordOutcome(o, {oldPassword, newPassword, confirmation}, false);
    }, wxID_OK);
    CreateDialogToolTips();
}

CPasswordSetupDlg::CPasswordSetupDlg(wxWindow* parent, registry::Profile& profile,
                                     const std::vector<MenuList>& menus,
                                     const std::vector<ProtectablePage> (&pages)[3])
    : ZQDialog(5012, parent, false), setup_(profile, menus, pages) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    forms_ = new wxChoice(this, 5375);
    for (const auto& f : setup_.Forms()) forms_->Append(W(f));
    label_ = new wxStaticText(this, 5374, wxEmptyString);
    items_ = new wxChoice(this, 5376, wxDefaultPosition, wxSize(320, -1));
    sizer->Add(forms_, 0, wxEXPAND | wxALL, 4);
    sizer->Add(label_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(items_, 0, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    create_ = new wxButton(this, 5370, "Create...");
    change_ = new wxButton(this, 5371, "Change...");
    remove_ = new wxButton(this, 5372, "Remove...");
    for (wxButton* b : {create_, change_, remove_}) buttons->Add(b, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxALL, 4);
    SetSizerAndFit(sizer);
    forms_->SetSelection(0);
    ShowChoice();
    forms_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        setup_.ChooseForm(forms_->GetSelection());
        ShowChoice();
    });
    items_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        setup_.ChooseItem(items_->GetSelection());
        ShowChoice();
    });
    create_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CCreatePasswordDlg dialog(this);
        if (dialog.ShowModal() == wxID_OK) setup_.Store(dialog.model.stored);
        ShowChoice();
    });
    change_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::string stored = setup_.StoredValue();
        if (stored.empty()) return;
        CChangePasswordDlg dialog(this, stored);
        if (dialog.ShowModal() == wxID_OK) setup_.Store(dialog.model.stored);
        ShowChoice();
    });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        PasswordEntry entry{setup_.StoredValue(), {}};
        if (entry.stored.empty()) return;
        CPasswordDlg dialog(this, entry, "");
        if (dialog.ShowModal() == wxID_OK) setup_.Remove();
        ShowChoice();
    });
    CreateDialogToolTips();
    CentreOnParent();
}

void CPasswordSetupDlg::ShowChoice() {
    const int item = setup_.CurrentItem();
    items_->Clear();
    for (const auto& i : setup_.Items()) items_->Append(W(i));
    if (item >= 0) items_->SetSelection(item);
    items_->Enable(setup_.ItemsEnabled());
    label_->SetLabel(W(setup_.ItemLabel()));
    create_->Enable(setup_.CanCreate());
    change_->Enable(setup_.CanChange());
    remove_->Enable(setup_.CanRemove());
}

}  // namespace station
