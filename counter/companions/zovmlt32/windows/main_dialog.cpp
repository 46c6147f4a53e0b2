#include "windows/main_dialog.h"

#include <wx/dirdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace zovmlt32 {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

MainDialog::MainDialog(EngineProcess engine, std::string workingDir, bool autoStart)
    : wxDialog(nullptr, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
      dlg_(std::move(engine), std::move(workingDir), autoStart, this) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto group = [&](const char* label) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, label);
        top->Add(box, 0, wxEXPAND | wxALL, 4);
        return box;
    };
    auto* init = group("&Initialization String");
    init_ = new wxTextCtrl(this, kInitString);
    init_->SetMaxLength(255);
    init->Add(init_, 1, wxALL, 2);
    initialize_ = new wxButton(this, kInitialize, "Initiali&ze");
    initialize_->SetDefault();
    init->Add(initialize_, 0, wxALL, 2);
    auto* dir = group("&Request Directory");
    dir_ = new wxTextCtrl(this, kRequestDir);
    dir_->SetMaxLength(255);
    dir->Add(dir_, 1, wxALL, 2);
    browse_ = new wxButton(this, kBrowse, "&Browse");
    dir->Add(browse_, 0, wxALL, 2);
    auto* every = group("Process Files");
    every->Add(new wxStaticText(this, 1070, "&Every"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    interval_ = new wxTextCtrl(this, kInterval);
    every->Add(interval_, 0, wxALL, 2);
    every->Add(new wxStaticText(this, 1071, "Seconds"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* status = group("GetLastError() &Status");
    status_ = new wxTextCtrl(this, kStatus, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    status->Add(status_, 1, wxALL, 2);
    auto* progress = group("&Progress String");
    progress_ = new wxTextCtrl(this, kProgress, "", wxDefaultPosition, wxSize(-1, 60),
                               wxTE_READONLY | wxTE_MULTILINE);
    progress->Add(progress_, 1, wxALL, 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    help_ = new wxButton(this, kHelp, "&Help");
    buttons->Add(help_, 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    Centre();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { dlg_.OnInitialize(); }, kInitialize);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, kBrowse);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { dlg_.OnHelp(); }, kHelp);
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { OnAboutMenu(); });
    // Cancel and the close box end the program; the settings are saved on the way out.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        dlg_.OnDestroy();
        Destroy();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Close(true); }, wxID_CANCEL);
    dlg_.OnInitDialog();
}

std::string MainDialog::BoxText(int control) const {
    const auto* box = dynamic_cast<const wxTextCtrl*>(FindWindow(control));
    return box ? U(box->GetValue()) : std::string();
}

bool MainDialog::TakeValues(Values& v) {
    long interval = 0;
    if (!interval_->GetValue().ToLong(&interval) || interval < 1 || interval > 999) {
        wxMessageBox("Please enter an integer between 1 and 999.", kTitle, wxOK, this);
        interval_->SetFocus();
        return false;
    }
    v.initString = U(init_->GetValue());
    v.requestDir = U(dir_->GetValue());
    v.interval = static_cast<int>(interval);
    return true;
}
void MainDialog::ShowValues(const Values& v) {
    init_->ChangeValue(W(v.initString));
    dir_->ChangeValue(W(v.requestDir));
    interval_->ChangeValue(wxString::Format("%d", v.interval));
    status_->ChangeValue(W(v.status));
    progress_->ChangeValue(W(v.progress));
}
void MainDialog::ShowProgressNow(const std::string& text) {
    progress_->ChangeValue(W(text));
    progress_->Update();
}
void MainDialog::ShowInitialized() {
    initialize_->Disable();
    browse_->Disable();
    init_->SetEditable(false);
    dir_->SetEditable(false);
    interval_->SetEditable(false);
}
void MainDialog::Focus(int control) {
    if (wxWindow* w = FindWindow(control)) w->SetFocus();
}
void MainDialog::BeginWaitCursor() { wxBeginBusyCursor(); }
void MainDialog::EndWaitCursor() { wxEndBusyCursor(); }

void MainDialog::OnBrowse() {
    wxDirDialog chooser(this, "Directory where Request files may be found", dir_->GetValue());
    if (chooser.ShowModal() != wxID_OK) return;
    dlg_.values().requestDir = U(chooser.GetPath());
    dir_->ChangeValue(chooser.GetPath());
}
void MainDialog::OnAboutMenu() {
    wxMenu menu;
    menu.Append(16, W(LoadText(101)));
    if (GetPopupMenuSelectionFromUser(menu) != 16) return;
    std::string text;
    for (const std::string& line : dlg_.AboutLines()) text += line + "\n";
    wxMessageBox(W(text), "About VANDRELL Multi-User", wxOK, this);
}

}  // namespace zovmlt32
