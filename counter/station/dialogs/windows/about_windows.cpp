#include "dialogs/windows/about_windows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/windows/zq_dialog.h"
#include "dialogs/tips.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

void RunAboutDlg(wxWindow* parent, CMainFrame& frame) {
    CZOVgui32App* app = TheApp();
    if (!app) return;
    const AboutTexts texts = MakeAboutTexts(*app, frame.m_strProgramDir, "Engine version ",
                                            "VANDRELL station\nVersion ", "Licensed to ");
    ZQDialog dialog(5019, parent, true, "About VANDRELL");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, 5802, W(texts.program)), 0, wxALL, 6);
    if (!texts.engine.empty())
        sizer->Add(new wxStaticText(&dialog, 5800, W(texts.engine)), 0, wxALL, 6);
    if (!texts.item12.empty())
        sizer->Add(new wxStaticText(&dialog, 5805, W(texts.item12)), 0, wxALL, 6);
    sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    dialog.CentreOnParent();
    dialog.ShowModal();
}

void RunTipDlg(wxWindow* parent, CMainFrame& frame) {
    CZOVgui32App* app = TheApp();
    if (!app) return;
    TipOfTheDay tips(app->Profile(), WithTrailingSeparator(frame.m_strProgramDir) + "tips.txt");
    ZQDialog dialog(5001, parent, true, "Tip of the day");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, 5233, W(S(11007))), 0, wxALL, 6);
    auto* tip = new wxTextCtrl(&dialog, 5230, W(tips.Tip()), wxDefaultPosition, wxSize(360, 100),
                               wxTE_MULTILINE | wxTE_READONLY);
    tip->SetBackgroundColour(*wxWHITE);
    sizer->Add(tip, 1, wxEXPAND | wxALL, 6);
    auto* startUp = new wxCheckBox(&dialog, 5231, "Show tips at start-up");
    startUp->SetValue(tips.StartUp());
    sizer->Add(startUp, 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* next = new wxButton(&dialog, 5232, "Next tip");
    next->Enable(tips.NextEnabled());
    row->Add(next, 0, wxALL, 4);
    row->Add(new wxButton(&dialog, wxID_OK, "Close"), 0, wxALL, 4);
    sizer->Add(row);
    dialog.SetSizerAndFit(sizer);
    next->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        tips.Next();
        tip->ChangeValue(W(tips.Tip()));
        next->Enable(tips.NextEnabled());
    });
    dialog.CentreOnParent();
    dialog.ShowModal();
    tips.Close(startUp->GetValue());
}

void ShowTipAtStartup(wxWindow* parent, CMainFrame& frame) {
    CZOVgui32App* app = TheApp();
    if (!app || !TipOfTheDay::WantedAtStartUp(app->Profile())) return;
    const std::string path = WithTrailingSeparator(frame.m_strProgramDir) + "tips.txt";
    // Each read keeps its place in the profile at once: the window holds no file open.
    auto read = [path](std::string& text, bool& more) {
        CZOVgui32App* a = TheApp();
        if (!a) return false;
        TipOfTheDay tips(a->Profile(), path);
        text = tips.Tip();
        more = tips.NextEnabled();
        return true;
    };
    std::string text;
    bool more = false;
    if (!read(text, more)) return;
    auto* dialog = new ZQDialog(5001, parent, true, "Tip of the day");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog, 5233, W(S(11007))), 0, wxALL, 6);
    auto* tip = new wxTextCtrl(dialog, 5230, W(text), wxDefaultPosition, wxSize(360, 100),
                               wxTE_MULTILINE | wxTE_READONLY);
    tip->SetBackgroundColour(*wxWHITE);
    sizer->Add(tip, 1, wxEXPAND | wxALL, 6);
    auto* startUp = new wxCheckBox(dialog, 5231, "Show tips at start-up");
    startUp->SetValue(true);
    sizer->Add(startUp, 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* next = new wxButton(dialog, 5232, "Next tip");
    next->Enable(more);
    row->Add(next, 0, wxALL, 4);
    row->Add(new wxButton(dialog, wxID_OK, "Close"), 0, wxALL, 4);
    sizer->Add(row);
    dialog->SetSizerAndFit(sizer);
    next->Bind(wxEVT_BUTTON, [read, tip, next](wxCommandEvent&) {
        std::string t;
        bool m = false;
        if (!read(t, m)) return;
        tip->ChangeValue(W(t));
        next->Enable(m);
    });
    auto close = [dialog, startUp] {
        if (CZOVgui32App* a = TheApp())
            TipOfTheDay::StoreStartUp(a->Profile(), startUp->GetValue());
        dialog->Destroy();
    };
    dialog->Bind(
        wxEVT_BUTTON, [close](wxCommandEvent&) { close(); }, wxID_OK);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [close](wxCloseEvent&) { close(); });
    dialog->CentreOnParent();
    dialog->Show(true);
}

}  // namespace station
