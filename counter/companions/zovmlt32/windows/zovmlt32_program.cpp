// The program ZOVMLT32: its dialog as a wx window over the dialog's logic, on the real engine.
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ui/message_boxes.h"
#include "ui/single_instance.h"
#include "ui/timer_pump.h"
#include "zovdll32.h"
#include "zovmlt32_dialog.h"

namespace zovmlt32 {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

std::string CurrentFolder() {
    char path[PATH_MAX] = {};
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
}

class MainDialog : public wxDialog, public DialogView {
  public:
    MainDialog(bool autoStart)
        : wxDialog(nullptr, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
          dlg_(&D32ZQProcess, CurrentFolder(), autoStart, this) {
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
        status_ =
            new wxTextCtrl(this, kStatus, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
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

    bool TakeValues(Values& v) override {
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
    void ShowValues(const Values& v) override {
        init_->ChangeValue(W(v.initString));
        dir_->ChangeValue(W(v.requestDir));
        interval_->ChangeValue(wxString::Format("%d", v.interval));
        status_->ChangeValue(W(v.status));
        progress_->ChangeValue(W(v.progress));
    }
    void ShowProgressNow(const std::string& text) override {
        progress_->ChangeValue(W(text));
        progress_->Update();
    }
    void ShowInitialized() override {
        initialize_->Disable();
        browse_->Disable();
        init_->SetEditable(false);
        dir_->SetEditable(false);
        interval_->SetEditable(false);
    }
    void Focus(int control) override {
        if (wxWindow* w = FindWindow(control)) w->SetFocus();
    }
    void BeginWaitCursor() override { wxBeginBusyCursor(); }
    void EndWaitCursor() override { wxEndBusyCursor(); }

  private:
    void OnBrowse() {
        wxDirDialog chooser(this, "Directory where Request files may be found", dir_->GetValue());
        if (chooser.ShowModal() != wxID_OK) return;
        dlg_.values().requestDir = U(chooser.GetPath());
        dir_->ChangeValue(chooser.GetPath());
    }
    void OnAboutMenu() {
        wxMenu menu;
        menu.Append(16, W(LoadText(101)));
        if (GetPopupMenuSelectionFromUser(menu) != 16) return;
        std::string text;
        for (const std::string& line : dlg_.AboutLines()) text += line + "\n";
        wxMessageBox(W(text), "About VANDRELL Multi-User", wxOK, this);
    }

    CZovmlt32Dlg dlg_;
    wxTextCtrl *init_, *dir_, *interval_, *status_, *progress_;
    wxButton *initialize_, *browse_, *help_;
};

class Program : public wxApp {
  public:
    bool OnInit() override {
        ui::install_signal_flags();
        ui::install_message_box_dialogs();
        timers_ = std::make_unique<ui::TimerPump>();
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.push_back(std::string(argv[i].utf8_str()));
        dialog_ = new MainDialog(AutoStartRequested(arguments));
        dialog_->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
            if (ui::take_raise_request()) dialog_->Raise();
            if (ui::take_stop_request()) dialog_->Close(true);
            e.RequestMore(false);
        });
        SetTopWindow(dialog_);
        dialog_->Show();
        return true;
    }
    int OnExit() override {
        timers_.reset();
        return wxApp::OnExit();
    }

  private:
    std::unique_ptr<ui::TimerPump> timers_;
    MainDialog* dialog_ = nullptr;
};

}  // namespace
}  // namespace zovmlt32

wxIMPLEMENT_APP_NO_MAIN(zovmlt32::Program);

int main(int argc, char** argv) {
    // Started under another name the program does nothing; a second copy raises the first.
    if (argc < 1 || !zovmlt32::AcceptedProgramName(argv[0])) return 0;
    ui::SingleInstance instance(zovmlt32::kProgramName);
    if (!instance.first()) {
        instance.raise_first();
        return 0;
    }
    return wxEntry(argc, argv);
}
