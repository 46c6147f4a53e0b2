#include "common/windows/login_window.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace fwd {
namespace {

class LoginWindow : public wxDialog {
  public:
    explicit LoginWindow(CDatabaseLoginDlg& model)
        : wxDialog(nullptr, wxID_ANY, "Connect to Database"), model_(model) {
        model_.OnInitDialog();
        auto* grid = new wxFlexGridSizer(2, 5, 5);
        user_ = new wxTextCtrl(this, 1100, wxString::FromUTF8(model_.user_name.c_str()));
        password_ = new wxTextCtrl(this, 1098, wxString::FromUTF8(model_.password.c_str()),
                                   wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        sources_ = new wxChoice(this, 1099);
        for (const std::string& name : model_.data_sources)
            sources_->Append(wxString::FromUTF8(name.c_str()));
        if (model_.selection >= 0) sources_->SetSelection(model_.selection);
        grid->Add(new wxStaticText(this, wxID_ANY, "User Name:"));
        grid->Add(user_, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, "Password:"));
        grid->Add(password_, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, "Data Source:"));
        grid->Add(sources_, 1, wxEXPAND);
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(grid, 1, wxALL | wxEXPAND, 10);
        top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(top);
        Focus();
        Bind(wxEVT_BUTTON, &LoginWindow::OnOk, this, wxID_OK);
    }

  private:
    void Focus() {
        switch (model_.focus) {
            case CDatabaseLoginDlg::Field::kUserName:
                user_->SetFocus();
                break;
            case CDatabaseLoginDlg::Field::kPassword:
                password_->SetFocus();
                password_->SelectAll();
                break;
            case CDatabaseLoginDlg::Field::kDataSources:
                sources_->SetFocus();
                break;
        }
    }
    void OnOk(wxCommandEvent&) {
        model_.user_name = std::string(user_->GetValue().utf8_str());
        model_.password = std::string(password_->GetValue().utf8_str());
        model_.selection = sources_->GetSelection();
        wxBusyCursor wait;
        if (model_.OnOk())
            EndModal(wxID_OK);
        else
            Focus();
    }

    CDatabaseLoginDlg& model_;
    wxTextCtrl* user_;
    wxTextCtrl* password_;
    wxChoice* sources_;
};

}  // namespace

bool ShowLoginWindow(CDatabaseLoginDlg& model) {
    LoginWindow window(model);
    return window.ShowModal() == wxID_OK;
}

}  // namespace fwd
