// The upgrade program MIGRWIZ: its wizard over the sheet model, then the program ends.
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <climits>
#include <string>

#include "migr_wizard.h"
#include "ui/message_boxes.h"
#include "upgrade_run.h"
#include "win32/program_folder.h"

namespace migrwiz {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Without its last "/".
std::string ProgramFolder() {
    std::string folder = win32::program_folder();
    if (folder.size() > 1) folder.pop_back();
    return folder;
}

const char* PageText(UpgradePage page) {
    switch (page) {
        case UpgradePage::kWelcome:
            return "Welcome to the VANDRELL Upgrade Wizard\n\nThis wizard will update your "
                   "configuration files, transfer your installment data and copy necessary files "
                   "to this new installation.\n\nYour old files are only copied, never deleted.";
        case UpgradePage::kMultiUser:
            return "If the copy of VANDRELL installed on this computer is to be used as a "
                   "substation in a multi-user configuration, do not run the Upgrade Wizard.\n\n"
                   "Press Cancel if this copy will be used as a substation.";
        case UpgradePage::kFolder:
            return "Enter the full path of the previous copy of VANDRELL:";
        case UpgradePage::kChoice:
            return "The Upgrade Wizard has found more than one copy of VANDRELL.  Please select "
                   "the version that you wish to upgrade. ";
        default:
            return "";
    }
}

class UpgradeDialog : public wxDialog {
  public:
    explicit UpgradeDialog(CMigrWizSheet& sheet)
        : wxDialog(nullptr, wxID_ANY, W(UpgradeString(105)), wxDefaultPosition, wxSize(560, 380)),
          sheet_(sheet) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        body_ = new wxPanel(this);
        top->Add(body_, 1, wxEXPAND | wxALL, 8);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        back_ = new wxButton(this, wxID_BACKWARD, "< &Back");
        next_ = new wxButton(this, wxID_FORWARD, "&Next >");
        auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
        for (auto* b : {back_, next_, cancel}) buttons->Add(b, 0, wxALL, 4);
        top->Add(buttons, 0, wxALIGN_RIGHT);
        SetSizer(top);
        back_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(), sheet_.Back(), Rebuild(); });
        next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            Store();
            if (sheet_.Page() == UpgradePage::kSearch) wxBeginBusyCursor();
            sheet_.Next();
            if (wxIsBusy()) wxEndBusyCursor();
            Rebuild();
        });
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { sheet_.Cancel(), Rebuild(); });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { sheet_.Cancel(), Rebuild(); });
        Rebuild();
    }

  private:
    void Rebuild() {
        if (sheet_.Page() == UpgradePage::kClosed) return EndModal(wxID_OK);
        body_->DestroyChildren();
        folder_ = nullptr;
        list_ = nullptr;
        auto* s = new wxBoxSizer(wxVERTICAL);
        auto* text = new wxStaticText(body_, wxID_ANY, W(PageText(sheet_.Page())));
        text->Wrap(500);
        s->Add(text, 0, wxALL, 4);
        switch (sheet_.Page()) {
            case UpgradePage::kSearch: {
                const struct {
                    SearchChoice choice;
                    const char* text;
                } choices[] = {{SearchChoice::kLocal, "Search local drives only."},
                               {SearchChoice::kLocalAndNetwork, "Search local and network drives."},
                               {SearchChoice::kNone, "Do not search. I'll specify the directory."}};
                bool first = true;
                for (const auto& c : choices) {
                    auto* r = new wxRadioButton(body_, wxID_ANY, c.text, wxDefaultPosition,
                                                wxDefaultSize, first ? wxRB_GROUP : 0);
                    r->SetValue(first);
                    first = false;
                    r->Bind(wxEVT_RADIOBUTTON,
                            [this, choice = c.choice](wxCommandEvent&) { sheet_.Choose(choice); });
                    s->Add(r, 0, wxALL, 4);
                }
                break;
            }
            case UpgradePage::kFolder: {
                folder_ = new wxTextCtrl(body_, wxID_ANY);
                auto* browse = new wxButton(body_, wxID_ANY, "Browse");
                browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                    wxDirDialog d(this, W(UpgradeString(108)), "/", wxDD_DIR_MUST_EXIST);
                    if (d.ShowModal() == wxID_OK) folder_->SetValue(d.GetPath());
                });
                s->Add(folder_, 0, wxEXPAND | wxALL, 4);
                s->Add(browse, 0, wxALL, 4);
                break;
            }
            case UpgradePage::kChoice:
                list_ = new wxListBox(body_, wxID_ANY);
                for (const auto& f : sheet_.ChoiceList()) list_->Append(W(f));
                s->Add(list_, 1, wxEXPAND | wxALL, 4);
                break;
            case UpgradePage::kSummary:
                s->Add(new wxStaticText(body_, wxID_ANY,
                                        "Your old configuration and data files will be copied\n\n"
                                        "FROM:  " +
                                            W(sheet_.OldFolder()) +
                                            "\n\nTO:  " + W(sheet_.NewFolder()) +
                                            "\n\nIf this is correct, press the Finish button to "
                                            "proceed with the upgrade. "),
                       0, wxALL, 4);
                break;
            default:
                break;
        }
        body_->SetSizer(s);
        body_->Layout();
        back_->Enable(sheet_.Page() != UpgradePage::kWelcome);
        next_->SetLabel(sheet_.Page() == UpgradePage::kSummary ? "Finish" : "&Next >");
        Layout();
    }
    void Store() {
        if (folder_) sheet_.SetFolderText(std::string(folder_->GetValue().utf8_str()));
        if (list_) sheet_.Select(list_->GetSelection());
    }

    CMigrWizSheet& sheet_;
    wxPanel* body_;
    wxButton *back_, *next_;
    wxTextCtrl* folder_ = nullptr;
    wxListBox* list_ = nullptr;
};

class UpgradeProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        const std::string newFolder = argc > 1 ? std::string(argv[1].utf8_str()) : ProgramFolder();
        CMigrWizSheet sheet(newFolder);
        if (!sheet.Create()) return false;
        UpgradeDialog dialog(sheet);
        dialog.ShowModal();
        return false;
    }
};

}  // namespace
}  // namespace migrwiz

wxIMPLEMENT_APP_NO_MAIN(migrwiz::UpgradeProgram);

int main(int argc, char** argv) {
    wxEntry(argc, argv);
    return 0;
}
