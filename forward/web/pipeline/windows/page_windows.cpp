#include "page_windows.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/store_editor.h"
#include "common/windows/desk_windows.h"

namespace yvauth {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

constexpr int kSecurityStoreId = 1004, kLoginId = 1006, kPasswordId = 1007, kAutomaticId = 1009;

}  // namespace

SecurityDialog::SecurityDialog(wxWindow* parent, CStoreSecurityDlg& values)
    : wxDialog(parent, wxID_ANY, "Security"), values_(values) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Store Name:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, kSecurityStoreId, W(values.store_name), wxDefaultPosition,
                             wxSize(200, -1), wxTE_READONLY));
    grid->Add(new wxStaticText(this, wxID_ANY, "Login Name:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, kLoginId, W(values.login_name), wxDefaultPosition,
                             wxSize(200, -1)));
    grid->Add(new wxStaticText(this, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    // The stored password is in the box but never shown.
    grid->Add(new wxTextCtrl(this, kPasswordId, W(values.password), wxDefaultPosition,
                             wxSize(200, -1), wxTE_PASSWORD));
    auto* automatic = new wxCheckBox(this, kAutomaticId, "Automatic Logon");
    automatic->SetValue(values.automatic_logon);
    automatic->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateLogin(); });
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(automatic, 0, wxLEFT | wxRIGHT, 10);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    UpdateLogin();
}

void SecurityDialog::UpdateLogin() {
    const bool on = static_cast<wxCheckBox*>(FindWindow(kAutomaticId))->GetValue();
    FindWindow(kLoginId)->Enable(on);
    FindWindow(kPasswordId)->Enable(on);
}

bool SecurityDialog::TransferDataFromWindow() {
    values_.login_name = U(static_cast<wxTextCtrl*>(FindWindow(kLoginId))->GetValue());
    values_.password = U(static_cast<wxTextCtrl*>(FindWindow(kPasswordId))->GetValue());
    values_.automatic_logon = static_cast<wxCheckBox*>(FindWindow(kAutomaticId))->GetValue();
    return true;
}

PaymentPageDialog::PaymentPageDialog(wxWindow* parent, CPaymentCCAuthPpg& page)
    : wxDialog(parent, wxID_ANY, kPageTitle), page_(page) {
    page_.runStoreEditor = [this] {
        fwd::RunStoreEditor(this, fwd::kWebStoreEditor, "Tessaro Store Editor");
    };
    page_.runSecurity = [this](CStoreSecurityDlg& values) {
        SecurityDialog dialog(this, values);
        return dialog.ShowModal() == wxID_OK;
    };
    auto* storeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Tessaro Store Name");
    auto* stores = new wxChoice(storeBox->GetStaticBox(), kStoreComboId, wxDefaultPosition,
                                wxSize(200, -1));
    storeBox->Add(stores, 1, wxALL, 4);
    storeBox->Add(new wxButton(storeBox->GetStaticBox(), kConfigureId, "&Configure..."), 0,
                  wxALL, 4);
    storeBox->Add(new wxButton(storeBox->GetStaticBox(), kSecurityId, "&Security..."), 0,
                  wxALL, 4);
    auto* authorize = new wxCheckBox(this, kAuthorizeOnlyId, "Authorize Only");
    auto* descriptionBox = new wxStaticBoxSizer(wxVERTICAL, this, "Description");
    auto* description = new wxStaticText(descriptionBox->GetStaticBox(), wxID_ANY,
                                         kPageDescription);
    description->Wrap(380);
    descriptionBox->Add(description, 1, wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(storeBox, 0, wxEXPAND | wxALL, 8);
    top->Add(authorize, 0, wxLEFT | wxRIGHT, 12);
    top->Add(descriptionBox, 1, wxEXPAND | wxALL, 8);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    stores->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        page_.Select(e.GetSelection());
        FindWindow(kSecurityId)->Enable(page_.SecurityEnabled());
    });
    authorize->Bind(wxEVT_CHECKBOX,
                    [this](wxCommandEvent& e) { page_.SetAuthorizeOnly(e.IsChecked()); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            page_.OnConfigure();
            Refill();
        },
        kConfigureId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnSecurity(); }, kSecurityId);
    // The editor applies the page on OK.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            if (com::Succeeded(page_.Apply())) e.Skip();
        },
        wxID_OK);
    page_.Activate();
    Refill();
}

void PaymentPageDialog::Refill() {
    wxChoice* stores = Stores();
    stores->Clear();
    for (const std::string& name : page_.StoreNames()) stores->Append(W(name));
    stores->SetSelection(page_.selected() >= 0 ? page_.selected() : wxNOT_FOUND);
    static_cast<wxCheckBox*>(FindWindow(kAuthorizeOnlyId))->SetValue(page_.authorize_only());
    FindWindow(kSecurityId)->Enable(page_.SecurityEnabled());
}

}  // namespace yvauth
