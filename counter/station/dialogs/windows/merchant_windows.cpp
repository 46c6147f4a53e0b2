#include "dialogs/windows/merchant_windows.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/main_frame.h"
#include "shell/station_strings.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

CMerchantCodeDlg::CMerchantCodeDlg(wxWindow* parent, CMainFrame& frame)
    : ZQDialog(5015, parent, false) {
    SetTitle("Merchant code");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Merchant code:"), 0, wxALL, 4);
    code_ = new wxTextCtrl(this, 5632);
    code_->SetMaxLength(4);
    sizer->Add(code_, 0, wxEXPAND | wxALL, 4);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, [this, &frame](wxCommandEvent&) {
        code = std::string(code_->GetValue().utf8_str());
        bool stayOpen = false;
        if (MerchantCodeOk(frame, code, name, stayOpen))
            EndModal(wxID_OK);
        else if (stayOpen)
            code_->SetFocus();
        else
            EndModal(wxID_CANCEL);
    }, wxID_OK);
    CreateDialogToolTips();
    CentreOnParent();
}

CMerchantSelectDlg::CMerchantSelectDlg(wxWindow* parent, CMainFrame& frame, int mode)
    : ZQDialog(5013, parent, false), model(frame, mode), frame_(frame) {
    SetTitle(W(model.CaptionId() ? S(model.CaptionId()) : S(11404)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (model.ShowCurrent()) {
        sizer->Add(new wxStaticText(this, 5446, W("Current merchant: " + model.CurrentName() +
                                                  " (" + model.CurrentCode() + ")")),
                   0, wxALL, 4);
    }
    if (model.PromptId()) sizer->Add(new wxStaticText(this, 5444, W(S(model.PromptId()))), 0, wxALL, 4);
    list_ = new wxListBox(this, 5448, wxDefaultPosition, wxSize(260, 140));
    sizer->Add(list_, 1, wxEXPAND | wxALL, 4);
    code_ = new wxStaticText(this, 5440, wxEmptyString);
    sizer->Add(code_, 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    add_ = new wxButton(this, 5441, "Add...");
    remove_ = new wxButton(this, 5449, "Remove");
    row->Add(add_, 0, wxALL, 4);
    row->Add(remove_, 0, wxALL, 4);
    sizer->Add(row);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    Refill();
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        model.Select(list_->GetSelection());
        Refill();
    });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        model.Remove();
        if (!model.RemoveEnabled()) add_->SetFocus();
        Refill();
    });
    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CMerchantCodeDlg dialog(this, frame_);
        if (dialog.ShowModal() != wxID_OK) return;
        model.Add(dialog.code, dialog.name);
        Refill();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        model.OnOk([this] { EndModal(wxID_OK); });
    }, wxID_OK);
    CreateDialogToolTips();
    CentreOnParent();
}

void CMerchantSelectDlg::Refill() {
    list_->Clear();
    for (const auto& line : model.Lines()) list_->Append(W(line.name));
    if (model.Selected() >= 0) list_->SetSelection(model.Selected());
    code_->SetLabel(W(model.SelectedCode()));
    remove_->Enable(model.RemoveEnabled());
}

bool RunMerchantSelect(wxWindow* parent, CMainFrame& frame, int mode, bool* result) {
    CMerchantSelectDlg dialog(parent, frame, mode);
    const bool ok = dialog.ShowModal() == wxID_OK;
    if (result) *result = dialog.model.Result();
    return ok;
}

}  // namespace station
