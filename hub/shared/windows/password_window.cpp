#include "windows/password_window.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace orlen {

bool RunProgramPasswordWindow(wxWindow* parent, CProgramPasswordDlg& model) {
    // The resource's caption is a placeholder: the application's name replaces it.
    wxDialog dialog(parent, CProgramPasswordDlg::kIdd, wxString::FromUTF8(model.Caption().c_str()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(&dialog, wxID_ANY, wxArtProvider::GetBitmap(wxART_QUESTION)), 0,
             wxALL, 6);
    auto* prompt =
        new wxStaticText(&dialog, CProgramPasswordDlg::kIdcPrompt, CProgramPasswordDlg::kPrompt);
    prompt->Wrap(260);
    top->Add(prompt, 1, wxALL, 6);
    sizer->Add(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(&dialog, wxID_ANY, "&Password:"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* field = new wxTextCtrl(&dialog, CProgramPasswordDlg::kIdcPassword, wxEmptyString,
                                 wxDefaultPosition, wxSize(160, -1), wxTE_PASSWORD);
    field->SetMaxLength(kProgramPasswordLength);
    row->Add(field);
    sizer->Add(row, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    dialog.SetSizerAndFit(sizer);
    field->SetFocus();
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        if (event.GetId() != wxID_OK) return event.Skip();
        model.SetText(field->GetValue().ToStdString());
        // A wrong text keeps the dialog open with what was typed.
        if (model.OnOK()) dialog.EndModal(wxID_OK);
    });
    return dialog.ShowModal() == wxID_OK;
}

}  // namespace orlen
