#include "windows/add_store_window.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace storekeep {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str().data()); }

wxArrayString Strings(const std::vector<std::string>& items) {
    wxArrayString out;
    for (const std::string& s : items) out.Add(W(s));
    return out;
}

// The data-source prompt: the driver manager's data sources, the user and the password.
bool RunDataSourceWindow(wxWindow* parent, DataSourceDialog& dialog) {
    wxDialog window(parent, wxID_ANY, "Select Data Source");
    auto* sizer = new wxFlexGridSizer(2, 4, 6);
    sizer->Add(new wxStaticText(&window, wxID_ANY, "Data Source:"));
    auto* names =
        new wxChoice(&window, wxID_ANY, wxDefaultPosition, wxDefaultSize, Strings(dialog.names));
    names->SetStringSelection(W(dialog.dsn));
    sizer->Add(names, 1, wxEXPAND);
    sizer->Add(new wxStaticText(&window, wxID_ANY, "User:"));
    auto* uid = new wxTextCtrl(&window, wxID_ANY, W(dialog.uid));
    sizer->Add(uid, 1, wxEXPAND);
    sizer->Add(new wxStaticText(&window, wxID_ANY, "Password:"));
    auto* pwd = new wxTextCtrl(&window, wxID_ANY, W(dialog.pwd), wxDefaultPosition, wxDefaultSize,
                               wxTE_PASSWORD);
    sizer->Add(pwd, 1, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 0, wxALL | wxEXPAND, 8);
    outer->Add(window.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 6);
    window.SetSizerAndFit(outer);
    if (window.ShowModal() != wxID_OK || names->GetSelection() == wxNOT_FOUND) return false;
    dialog.dsn = U(names->GetStringSelection());
    dialog.uid = U(uid->GetValue());
    dialog.pwd = U(pwd->GetValue());
    return true;
}

}  // namespace

AddStoreWindow::AddStoreWindow(wxWindow* parent, AddStoreDialog& model)
    : wxDialog(parent, 203, "Add Store"), model_(model) {
    using D = AddStoreDialog;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, D::kTopText, W(model.TopText())), 0, wxALL, 6);
    sizer->Add(new wxStaticText(this, 1046,
                                "Choose an existing web user account for administration and an "
                                "existing Data Source."),
               0, wxLEFT | wxRIGHT, 6);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Store Abbreviation"), 0, wxALIGN_CENTER_VERTICAL);
    auto* name = new wxTextCtrl(this, D::kStoreName, W(model.StoreName()));
    grid->Add(name, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Admin User Name"), 0, wxALIGN_CENTER_VERTICAL);
    auto* admin = new wxComboBox(this, D::kAdmin, "", wxDefaultPosition, wxDefaultSize,
                                 Strings(model.Admins()), wxCB_DROPDOWN | wxCB_SORT);
    grid->Add(admin, 1, wxEXPAND);
    grid->Add(new wxButton(this, D::kDatabase, "Database..."));
    grid->Add(new wxStaticText(this, D::kDsnText, "", wxDefaultPosition, wxSize(240, -1),
                               wxBORDER_SUNKEN),
              1, wxEXPAND);
    sizer->Add(grid, 0, wxALL | wxEXPAND, 6);
    auto* type = new wxBoxSizer(wxHORIZONTAL);
    type->Add(new wxRadioButton(this, D::kDevelopment, "Development", wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP));
    type->Add(new wxRadioButton(this, D::kProduction, "Production"), 0, wxLEFT, 12);
    sizer->Add(type, 0, wxALL, 6);
    auto* cards = new wxBoxSizer(wxHORIZONTAL);
    cards->Add(new wxListBox(this, D::kCards, wxDefaultPosition, wxSize(200, 80), 0, nullptr,
                             wxLB_EXTENDED | wxLB_SORT),
               1, wxEXPAND);
    cards->Add(new wxButton(this, D::kDeleteCards, "Delete"), 0, wxLEFT, 6);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Supported\nCards"), 0, wxLEFT, 6);
    sizer->Add(cards, 0, wxALL | wxEXPAND, 6);
    sizer->Add(new wxStaticText(this, 207, "Merchant System Component"), 0, wxLEFT, 6);
    sizer->Add(new wxChoice(this, D::kComponent, wxDefaultPosition, wxDefaultSize,
                            Strings(model.Components())),
               0, wxALL | wxEXPAND, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* configure = new wxButton(this, D::kConfigure, "Configure");
    configure->SetDefault();
    buttons->Add(configure, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, D::kCancel, "Cancel"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(sizer);
    CentreOnParent();

    name->Bind(wxEVT_CHAR, [this, name](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_TAB || key == WXK_LEFT || key == WXK_RIGHT) {
            event.Skip();
            return;
        }
        model_.Type(key == WXK_BACK ? '\b' : static_cast<char>(key));
        name->ChangeValue(W(model_.StoreName()));
        name->SetInsertionPointEnd();
        Repaint();
    });
    name->Bind(wxEVT_TEXT, [this, name](wxCommandEvent&) {
        model_.Paste(U(name->GetValue()));
        name->ChangeValue(W(model_.StoreName()));
        Repaint();
    });
    name->Bind(wxEVT_KILL_FOCUS, [this, name](wxFocusEvent& event) {
        model_.LeaveStoreName();
        name->ChangeValue(W(model_.StoreName()));
        Repaint();
        event.Skip();
    });
    admin->Bind(wxEVT_COMBOBOX, [this, admin](wxCommandEvent&) {
        const auto& admins = model_.Admins();
        const auto found = std::find(admins.begin(), admins.end(), U(admin->GetStringSelection()));
        model_.SelectAdmin(found == admins.end() ? -1 : int(found - admins.begin()));
        Repaint();
    });
    FindWindow(D::kComponent)->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        model_.SelectComponent(e.GetSelection());
        Repaint();
    });
    FindWindow(D::kCards)->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        wxArrayInt chosen;
        static_cast<wxListBox*>(FindWindow(AddStoreDialog::kCards))->GetSelections(chosen);
        std::set<std::size_t> positions;
        for (int p : chosen) positions.insert(static_cast<std::size_t>(p));
        model_.SelectCards(positions);
        Repaint();
    });
    for (int id : {D::kDatabase, D::kDeleteCards, D::kConfigure, D::kCancel})
        Bind(
            wxEVT_BUTTON, [this, id](wxCommandEvent&) { Press(id); }, id);
    for (int id : {D::kDevelopment, D::kProduction})
        Bind(
            wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { Press(id); }, id);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Press(AddStoreDialog::kCancel); });
    Repaint();
}

void AddStoreWindow::Press(int id) {
    const AddStoreDialog::Result end = model_.Press(id);
    Repaint();
    if (end != AddStoreDialog::kOpen && IsModal()) EndModal(end);
}

void AddStoreWindow::Repaint() {
    using D = AddStoreDialog;
    static_cast<wxStaticText*>(FindWindow(D::kDsnText))->SetLabel(W(model_.ShownConnection()));
    auto* cards = static_cast<wxListBox*>(FindWindow(D::kCards));
    if (cards->GetStrings() != Strings(model_.Cards())) cards->Set(Strings(model_.Cards()));
    for (int id : {D::kConfigure, D::kStoreName, D::kDatabase, D::kDevelopment, D::kProduction,
                   D::kDeleteCards, D::kComponent})
        FindWindow(id)->Enable(model_.IsEnabled(id));
    FindWindow(D::kComponent)->Show(model_.IsVisible(D::kComponent));
    FindWindow(207)->Show(model_.IsVisible(D::kComponent));
    static_cast<wxRadioButton*>(FindWindow(D::kDevelopment))->SetValue(model_.StoreType() == 1);
    static_cast<wxRadioButton*>(FindWindow(D::kProduction))->SetValue(model_.StoreType() == 2);
}

void InstallAddStoreWindows(wxWindow* parent) {
    SetAddStoreDialogRunner([parent](AddStoreDialog& model) {
        AddStoreWindow window(parent, model);
        const int result = window.ShowModal();
        return result == AddStoreDialog::kConfigured ? result : int(AddStoreDialog::kCancelled);
    });
    SetDataSourceDialogRunner(
        [parent](DataSourceDialog& dialog) { return RunDataSourceWindow(parent, dialog); });
}

}  // namespace storekeep
