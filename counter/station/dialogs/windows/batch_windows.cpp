#include "dialogs/windows/batch_windows.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/windows/zq_dialog.h"
#include "dialogs/batch_commands.h"
#include "shell/main_frame.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Text(const wxTextCtrl* t) { return std::string(t->GetValue().utf8_str()); }

wxTextCtrl* AddField(wxWindow* dialog, wxSizer* sizer, int id, const char* label, int max,
                     wxStaticText** labelOut = nullptr) {
    auto* l = new wxStaticText(dialog, wxID_ANY, label);
    sizer->Add(l, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    auto* field = new wxTextCtrl(dialog, id, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    if (max > 0) field->SetMaxLength(static_cast<unsigned long>(max));
    sizer->Add(field, 0, wxEXPAND | wxALL, 4);
    if (labelOut) *labelOut = l;
    return field;
}

void Finish(wxDialog* dialog, wxSizer* sizer) {
    sizer->Add(dialog->CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog->SetSizerAndFit(sizer);
    dialog->CentreOnParent();
}

// A card type list filled from the view's query; empty when the query failed.
struct CardTypeList {
    CardTypeChoice model;
    wxChoice* choice = nullptr;
    void Build(wxWindow* dialog, wxSizer* sizer, int id, CMainFrame& frame) {
        model.Load(frame);
        choice = new wxChoice(dialog, id);
        for (const auto& t : model.types) choice->Append(wxString(1, t.first));
        if (model.selected >= 0) choice->SetSelection(model.selected);
        sizer->Add(choice, 0, wxEXPAND | wxALL, 4);
        choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
            model.selected = choice->GetSelection();
            event.Skip();
        });
    }
};

bool BrowseFile(wxWindow* parent, wxTextCtrl* field, const wxString& name, const wxString& filter,
                const wxString& extension = {}) {
    wxFileDialog dialog(parent, "Open", wxEmptyString, name, filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    (void)extension;
    if (dialog.ShowModal() != wxID_OK) return false;
    field->ChangeValue(dialog.GetPath());
    return true;
}

// The filter of the file dialog from a "text|pattern|...||" filter text.
wxString Filter(const std::string& text) {
    std::string f = text;
    while (!f.empty() && f.back() == '|') f.pop_back();
    return W(f);
}

}  // namespace

void RunBatchNumberDlg(wxWindow* parent, CMainFrame& frame) {
    ZQDialog dialog(5002, parent, false, W(S(11360)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    CardTypeList list;
    list.Build(&dialog, sizer, 5660, frame);
    auto* current = new wxStaticText(&dialog, 5661, wxEmptyString);
    sizer->Add(current, 0, wxALL, 4);
    wxTextCtrl* number = AddField(&dialog, sizer, 5666, "New batch number:", 4);
    Finish(&dialog, sizer);
    auto show = [&] {
        if (list.model.selected < 0) return;
        current->SetLabel(W(list.model.Current()));
        number->ChangeValue(W(list.model.Current()));
    };
    show();
    list.choice->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) { show(); });
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (list.model.selected < 0) return;
        const char letter = list.model.Letter();
        BatchNumberOk(frame, letter, Text(number), [&] { dialog.EndModal(wxID_OK); });
    }, wxID_OK);
    dialog.ShowModal();
}

void RunClearBatchDlg(wxWindow* parent, CMainFrame& frame) {
    ZQDialog dialog(5004, parent, false, W(S(11361)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxTextCtrl* number = AddField(&dialog, sizer, 5641, "OK number:", 12);
    Finish(&dialog, sizer);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (ClearBatchOk(frame, Text(number), [&] { dialog.EndModal(wxID_OK); }))
            number->SetFocus();
    }, wxID_OK);
    dialog.ShowModal();
}

void RunDeleteBatchDlg(wxWindow* parent, CMainFrame& frame) {
    ZQDialog dialog(5003, parent, false, W(S(11363)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    CardTypeList list;
    list.Build(&dialog, sizer, 5650, frame);
    Finish(&dialog, sizer);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (list.model.selected < 0) return;
        const char letter = list.model.Letter();
        DeleteBatchOk(frame, letter, [&] { dialog.EndModal(wxID_OK); });
    }, wxID_OK);
    dialog.ShowModal();
}

void RunYmodemSendDlg(wxWindow* parent, CMainFrame& frame) {
    ZQDialog dialog(5008, parent, false, W(S(11403)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxTextCtrl* path = AddField(&dialog, sizer, 5253, "File:", 0);
    auto* browse = new wxButton(&dialog, 5254, "Browse...");
    sizer->Add(browse, 0, wxALL, 4);
    wxTextCtrl* telephone = AddField(&dialog, sizer, 5250, "Telephone number:", 30);
    Finish(&dialog, sizer);
    browse->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        BrowseFile(&dialog, path, "*.*", "All Files (*.*)|*.*");
    });
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        const unsigned message =
            YmodemSendOk(frame, Text(path), Text(telephone), [&] { dialog.EndModal(wxID_OK); });
        if (message == 14009) path->SetFocus();
        if (message == 14012) telephone->SetFocus();
    }, wxID_OK);
    dialog.ShowModal();
}

void RunOffLineGroupFilesDlg(wxWindow* parent, CMainFrame& frame) {
    ZQDialog dialog(5030, parent, false, W(S(11371)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* byDefault = new wxRadioButton(&dialog, 5881, "Default file", wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    auto* other = new wxRadioButton(&dialog, 5882, "Other files");
    sizer->Add(byDefault, 0, wxALL, 4);
    sizer->Add(other, 0, wxALL, 4);
    wxStaticText *inputLabel = nullptr, *resultsLabel = nullptr;
    wxTextCtrl* input = AddField(&dialog, sizer, 5883, "Input file:", 255, &inputLabel);
    auto* browseInput = new wxButton(&dialog, 5885, "Browse...");
    sizer->Add(browseInput, 0, wxALL, 4);
    wxTextCtrl* results = AddField(&dialog, sizer, 5884, "Results file:", 255, &resultsLabel);
    auto* browseResults = new wxButton(&dialog, 5886, "Browse...");
    sizer->Add(browseResults, 0, wxALL, 4);
    Finish(&dialog, sizer);
    byDefault->SetValue(true);
    auto follow = [&] {
        const bool files = !byDefault->GetValue();
        for (wxWindow* w : std::initializer_list<wxWindow*>{input, results, inputLabel,
                                                            resultsLabel, browseInput,
                                                            browseResults})
            w->Enable(files);
    };
    follow();
    byDefault->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent&) { follow(); });
    other->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent&) { follow(); });
    const wxString filter = Filter(S(14116));
    browseInput->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        BrowseFile(&dialog, input, "*.DAT", filter, "DAT");
    });
    browseResults->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        BrowseFile(&dialog, results, "*.DAT", filter, "DAT");
    });
    OffLineGroupFiles files;
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        files.defaultFile = byDefault->GetValue();
        files.input = Text(input);
        files.results = Text(results);
        const unsigned message = files.OnOk();
        if (message == 14005) input->SetFocus();
        if (message == 14006) results->SetFocus();
        if (message) return;
        if (frame.View()) frame.View()->SetRefreshFlag();
        dialog.EndModal(wxID_OK);
    }, wxID_OK);
    if (dialog.ShowModal() == wxID_OK) TransmitOffLineGroup(frame, files);
}

}  // namespace station
