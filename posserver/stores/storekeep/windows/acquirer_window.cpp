#include "windows/acquirer_window.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "win32/message_box.h"

namespace storekeep {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

AcquirerWindow::AcquirerWindow(wxWindow* parent, AcquirerDialog& model)
    : wxDialog(parent, model.TemplateId(), W(model.Title())), model_(model) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (model.TemplateId() == 205) {
        sizer->Add(new wxStaticText(this, wxID_ANY,
                                    "Enter the merchant and terminal IDs from your acquirer agreement"),
                   0, wxALL, 6);
    }
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto fixed = [&](int id, const char* label, const std::string& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        if (model.TemplateId() == 205) {
            grid->Add(new wxStaticText(this, id, W(text)));
        } else {
            auto* edit = new wxTextCtrl(this, id, W(text));
            edit->Disable();
            grid->Add(edit, 1, wxEXPAND);
        }
    };
    const bool info = model.TemplateId() == 205;
    fixed(info ? 213 : 1016, "Store:", model.Store());
    fixed(info ? 214 : 212, "Acquirer:", model.Acquirer());
    auto edit = [&](int id, const char* label) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(160, -1), 0,
                                     wxTextValidator(wxFILTER_DIGITS));
        field->SetMaxLength(static_cast<unsigned long>(model.MaxLength(id)));
        grid->Add(field, 1, wxEXPAND);
        field->Bind(wxEVT_TEXT, [this, id, field](wxCommandEvent&) {
            // What the model refuses is taken back out of the field.
            const std::string text(field->GetValue().utf8_str());
            if (!model_.SetText(id, text)) field->ChangeValue(W(model_.Text(id)));
            ShowModel();
        });
        return field;
    };
    edit(AcquirerDialog::kBin, "Merchant Acquirer BIN:");
    edit(AcquirerDialog::kMerchantId, "Merchant ID:");
    wxTextCtrl* terminal = edit(model.TerminalEditId(), "Terminal ID:");
    terminal->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        model_.LeaveTerminalEdit();
        ShowModel();
        event.Skip();
    });
    sizer->Add(grid, 0, wxEXPAND | wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    list_ = new wxListBox(this, model.ListId(), wxDefaultPosition, wxSize(160, 100), 0, nullptr,
                          wxLB_SORT | wxLB_EXTENDED);
    row->Add(list_, 1, wxEXPAND);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxButton(this, AcquirerDialog::kAdd, "Add"), 0, wxBOTTOM, 4);
    side->Add(new wxButton(this, AcquirerDialog::kDelete, "Delete"));
    row->Add(side, 0, wxLEFT, 6);
    sizer->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, AcquirerDialog::kOk, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, AcquirerDialog::kCancel, "Cancel"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(sizer);
    CentreOnParent();

    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        wxArrayInt chosen;
        list_->GetSelections(chosen);
        std::set<std::size_t> positions;
        for (int p : chosen) positions.insert(static_cast<std::size_t>(p));
        model_.Select(positions);
        ShowModel();
    });
    for (int id : {AcquirerDialog::kAdd, AcquirerDialog::kDelete, AcquirerDialog::kOk,
                   AcquirerDialog::kCancel}) {
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Press(id); }, id);
    }
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Press(AcquirerDialog::kCancel); });
    ShowModel();
}

void AcquirerWindow::Press(int id) {
    const bool adding = id == AcquirerDialog::kAdd;
    const DialogEnd end = model_.Press(id);
    if (adding) {
        auto* terminal = static_cast<wxTextCtrl*>(FindWindow(model_.TerminalEditId()));
        terminal->ChangeValue(W(model_.Text(model_.TerminalEditId())));
        terminal->SetFocus();
    }
    ShowModel();
    if (end == DialogEnd::kOk) EndModal(wxID_OK);
    if (end == DialogEnd::kCancel) EndModal(wxID_CANCEL);
}

void AcquirerWindow::ShowModel() {
    wxArrayString ids;
    for (const std::string& id : model_.TerminalIds()) ids.Add(W(id));
    if (list_->GetStrings() != ids) list_->Set(ids);
    for (int id : {AcquirerDialog::kAdd, AcquirerDialog::kDelete, AcquirerDialog::kOk}) {
        FindWindow(id)->Enable(model_.IsEnabled(id));
    }
    if (auto* button = dynamic_cast<wxButton*>(FindWindow(model_.DefaultButton()))) {
        button->SetDefault();
    }
}

void InstallAcquirerWindows(wxWindow* parent) {
    SetAcquirerDialogRunner([parent](AcquirerDialog& model) {
        AcquirerWindow window(parent, model);
        return window.ShowModal() == wxID_OK ? win32::kIdOk : win32::kIdCancel;
    });
}

}  // namespace storekeep
