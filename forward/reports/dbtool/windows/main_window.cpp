// The main dialog, its option dialogs and the settings sheet on wx, each over its model.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/status_trace.h"
#include "common/windows/date_time_edit_window.h"
#include "dbtool/option_dialogs.h"
#include "dbtool/progress.h"
#include "dbtool/settings_sheet.h"
#include "dbtool/utility_dialog.h"
#include "windows/dbtool_windows.h"

#include "data/IDB_CREATED.xpm"
#include "data/IDB_CREATEF.xpm"
#include "data/IDB_CREATEU.xpm"
#include "data/IDB_EXPORTD.xpm"
#include "data/IDB_EXPORTF.xpm"
#include "data/IDB_EXPORTU.xpm"
#include "data/IDB_GRAY_PU.xpm"
#include "data/IDB_IMPORTD.xpm"
#include "data/IDB_IMPORTF.xpm"
#include "data/IDB_IMPORTU.xpm"
#include "data/IDB_PURGED.xpm"
#include "data/IDB_PURGEF.xpm"
#include "data/IDB_PURGEU.xpm"

namespace fwd {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string S(const wxString& text) { return std::string(text.utf8_str()); }

// Our filters end in "||"; wx wants none.
wxString Filter(const std::string& filter) {
    std::string f = filter;
    while (!f.empty() && f.back() == '|') f.pop_back();
    return W(f);
}

bool ShowFileDialog(FileDialogRequest& request) {
    wxFileDialog dialog(nullptr, request.save ? "Save As" : "Open", wxEmptyString,
                        W(request.defaultName), Filter(request.filter),
                        request.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return false;
    request.path = S(dialog.GetPath());
    if (request.save && !request.defaultExtension.empty() &&
        request.path.find('.', request.path.rfind('/') + 1) == std::string::npos)
        request.path += "." + request.defaultExtension;
    return true;
}

// One bound's row: the two radios, then the date and time edits with their spin buttons.
struct BoundRow {
    wxRadioButton* none;
    wxRadioButton* selected;
    DateEditWindow* date;
    DateSpinWindow* dateSpin;
    TimeEditWindow* time;
    DateSpinWindow* timeSpin;
};

class RangeOptionsWindow : public wxDialog {
  public:
    RangeOptionsWindow(const char* title, CRangeOptionsDlg& model, const char* noneStart,
                       const char* noneEnd)
        : wxDialog(nullptr, wxID_ANY, title), model_(model) {
        top_ = new wxBoxSizer(wxVERTICAL);
        start_ = Row("Start", noneStart, model.ids.startOldest, model.ids.startSelected,
                     model.ids.startDate, model.ids.startTime, model.startDate, model.startTime,
                     wxRB_GROUP);
        end_ = Row("End", noneEnd, model.ids.endNewest, model.ids.endSelected, model.ids.endDate,
                   model.ids.endTime, model.endDate, model.endTime, wxRB_GROUP);
        start_.none->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Radio(); });
        start_.selected->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Radio(); });
        end_.none->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Radio(); });
        end_.selected->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Radio(); });
        Bind(wxEVT_BUTTON, &RangeOptionsWindow::OnOk, this, wxID_OK);
    }

  protected:
    void Finish() {
        top_->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(top_);
        EnableEdits();
    }
    virtual void PullExtra() {}
    wxBoxSizer* top_;
    CRangeOptionsDlg& model_;

  private:
    BoundRow Row(const char* label, const char* none, int noneId, int selectedId, int dateId,
                 int timeId, const CDateEdit& date, const CTimeEdit& time, long group) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, label);
        BoundRow row{};
        row.none = new wxRadioButton(this, noneId, none, wxDefaultPosition, wxDefaultSize, group);
        row.selected = new wxRadioButton(this, selectedId, "Selected Date");
        row.none->SetValue(true);
        row.date = new DateEditWindow(this, dateId, wxDefaultPosition, wxSize(110, -1));
        row.date->ChangeValue(W(date.text));
        row.dateSpin = new DateSpinWindow(this, wxID_ANY);
        row.dateSpin->SetBuddy(row.date);
        row.time = new TimeEditWindow(this, timeId, wxDefaultPosition, wxSize(110, -1));
        row.time->ChangeValue(W(time.text));
        row.timeSpin = new DateSpinWindow(this, wxID_ANY);
        row.timeSpin->SetBuddy(row.time);
        for (wxWindow* w : std::initializer_list<wxWindow*>{row.none, row.selected, row.date,
                                                            row.dateSpin, row.time, row.timeSpin})
            box->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        top_->Add(box, 0, wxALL | wxEXPAND, 5);
        return row;
    }
    void EnableEdits() {
        for (wxWindow* w : {static_cast<wxWindow*>(start_.date), static_cast<wxWindow*>(start_.time),
                            static_cast<wxWindow*>(start_.dateSpin),
                            static_cast<wxWindow*>(start_.timeSpin)})
            w->Enable(model_.startEditsEnabled);
        for (wxWindow* w : {static_cast<wxWindow*>(end_.date), static_cast<wxWindow*>(end_.time),
                            static_cast<wxWindow*>(end_.dateSpin),
                            static_cast<wxWindow*>(end_.timeSpin)})
            w->Enable(model_.endEditsEnabled);
    }
    void Focus() {
        if (model_.focus == 0) return;
        if (wxWindow* w = FindWindow(model_.focus)) w->SetFocus();
        model_.focus = 0;
    }
    void Radio() {
        if (start_.selected->GetValue() != model_.startSelected)
            model_.OnStartRadio(start_.selected->GetValue());
        if (end_.selected->GetValue() != model_.endSelected)
            model_.OnEndRadio(end_.selected->GetValue());
        EnableEdits();
        Focus();
    }
    void OnOk(wxCommandEvent&) {
        model_.startDate.text = S(start_.date->GetValue());
        model_.startTime.text = S(start_.time->GetValue());
        model_.endDate.text = S(end_.date->GetValue());
        model_.endTime.text = S(end_.time->GetValue());
        PullExtra();
        if (model_.OnOK())
            EndModal(wxID_OK);
        else
            Focus();
    }
    BoundRow start_, end_;
};

class ExportOptionsWindow : public RangeOptionsWindow {
  public:
    explicit ExportOptionsWindow(CExportOptionsDlg& model)
        : RangeOptionsWindow("Export Options", model, "Oldest Transaction", "Newest Transaction"),
          export_(model) {
        purge_ = new wxCheckBox(this, 1014, "Purge Transactions after export");
        top_->Add(purge_, 0, wxALL, 8);
        auto* file = new wxBoxSizer(wxHORIZONTAL);
        name_ = new wxStaticText(this, 1008, W(model.fileName), wxDefaultPosition,
                                 wxSize(300, -1), wxST_ELLIPSIZE_START);
        file->Add(name_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        file->Add(new wxButton(this, 1009, "Browse..."), 0, wxALL, 3);
        top_->Add(file, 0, wxALL | wxEXPAND, 5);
        Bind(wxEVT_BUTTON, &ExportOptionsWindow::OnBrowse, this, 1009);
        Finish();
    }

  private:
    void PullExtra() override { export_.purge = purge_->GetValue(); }
    void OnBrowse(wxCommandEvent&) {
        FileDialogRequest request{true, export_.fileName, "yvd", kDataFileFilter, ""};
        if (!ShowFileDialog(request)) return;
        export_.OnBrowseChosen(request.path);
        name_->SetLabel(W(request.path));
    }
    CExportOptionsDlg& export_;
    wxCheckBox* purge_;
    wxStaticText* name_;
};

class PurgeOptionsWindow : public RangeOptionsWindow {
  public:
    explicit PurgeOptionsWindow(CPurgeOptionsDlg& model)
        : RangeOptionsWindow("Purge Options", model, "Oldest Transaction", "Newest Transaction") {
        Finish();
    }
};

bool ShowCreateOptions(CCreateTableOptionsDlg& model) {
    wxDialog dialog(nullptr, wxID_ANY, "Create Database Table Options");
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* direct = new wxRadioButton(&dialog, 1010, "Create tables directly into the current database",
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    top->Add(direct, 0, wxALL, 8);
    top->Add(new wxRadioButton(&dialog, 1011,
                               "Write the tables creation statements into a text file "),
             0, wxALL, 8);
    direct->SetValue(true);
    top->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    dialog.SetSizerAndFit(top);
    if (dialog.ShowModal() != wxID_OK) return false;
    model.direct = direct->GetValue();
    return true;
}

// The export directory's chooser: a directory dialog that starts at the shown directory.
class CFindDirectory : public wxDirDialog {
  public:
    CFindDirectory(wxWindow* parent, const std::string& start)
        : wxDirDialog(parent, "Export Directory", W(start)) {}
};

void ShowSettingsSheet(COptionsPropertySheet& sheet) {
    wxDialog dialog(nullptr, wxID_ANY, sheet.kCaption);
    auto* book = new wxNotebook(&dialog, wxID_ANY);
    CAutoExtractSettingsPage& extract = sheet.extract;

    auto* page1 = new wxPanel(book, 108);
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    auto* age = new wxCheckBox(page1, 1014, "Utilize aging parameters");
    auto* volume = new wxCheckBox(page1, 1019, "Utilize volume parameters");
    NumberEditWindow* edits[4];
    const char* labels[] = {"Warn when database contains data older than ",
                            "Automatically extract/purge data older than ",
                            "Warn when database contains more than",
                            "Automatically extract/purge volume over"};
    ui::MemoryEdit* texts[] = {&extract.ageWarn, &extract.agePurge, &extract.volumeWarn,
                               &extract.volumePurge};
    grid->Add(age);
    grid->AddSpacer(1);
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            grid->Add(volume);
            grid->AddSpacer(1);
        }
        edits[i] = new NumberEditWindow(page1, 1015 + i);
        edits[i]->ChangeValue(W(texts[i]->GetWindowText()));
        edits[i]->Bind(wxEVT_TEXT, [&extract](wxCommandEvent&) { extract.OnEditChange(); });
        grid->Add(new wxStaticText(page1, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(edits[i]);
    }
    page1->SetSizerAndFit(grid);
    auto showExtract = [&] {
        age->SetValue(extract.utilizeAge);
        volume->SetValue(extract.utilizeVolume);
        edits[0]->Enable(extract.ageEditsEnabled);
        edits[1]->Enable(extract.ageEditsEnabled);
        edits[2]->Enable(extract.volumeEditsEnabled);
        edits[3]->Enable(extract.volumeEditsEnabled);
        if (extract.focus) edits[extract.focus - 1015]->SetFocus();
        extract.focus = 0;
    };
    age->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) {
        extract.OnUtilizeAge(age->GetValue());
        showExtract();
    });
    volume->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) {
        extract.OnUtilizeVolume(volume->GetValue());
        showExtract();
    });

    auto* page2 = new wxPanel(book, 107);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* shown = new wxStaticText(page2, 1025, W(sheet.directory.directory), wxDefaultPosition,
                                   wxSize(300, -1));
    row->Add(shown, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* browse = new wxButton(page2, 1013, "Browse...");
    row->Add(browse, 0, wxALL, 5);
    page2->SetSizerAndFit(row);
    browse->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        CFindDirectory chooser(&dialog, sheet.directory.directory);
        if (chooser.ShowModal() != wxID_OK) return;
        sheet.directory.OnDirectoryChosen(S(chooser.GetPath()));
        shown->SetLabel(chooser.GetPath());
    });

    book->AddPage(page1, "Auto Extract Parameters");
    book->AddPage(page2, "Export Directory");
    sheet.SetActivePage(0);
    showExtract();
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&](wxBookCtrlEvent& e) {
        sheet.SetActivePage(e.GetSelection());
    });
    auto pull = [&] {
        for (int i = 0; i < 4; ++i) texts[i]->SetWindowText(S(edits[i]->GetValue()));
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(book, 1, wxALL | wxEXPAND, 8);
    top->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL | wxAPPLY), 0, wxALL | wxEXPAND, 8);
    dialog.SetSizerAndFit(top);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        pull();
        if (sheet.OnOK()) dialog.EndModal(wxID_OK);
        else showExtract();
    }, wxID_OK);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        pull();
        if (!sheet.Apply()) showExtract();
    }, wxID_APPLY);
    dialog.ShowModal();
}

// The progress window while an operation runs: the other windows take no input meanwhile, and
// each step lets only this window's events (the Cancel button) run.
class ProgressWindow : public ProgressView {
  public:
    explicit ProgressWindow(CCancelProgressDlg& model)
        : dialog_(new wxDialog(nullptr, 114,
                               model.CaptionId() == 111 ? "Database Create Progress"
                                                        : "Tessaro DBToolity Progress")) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        text_ = new wxStaticText(dialog_, 1005, W(model.Text()), wxDefaultPosition,
                                 wxSize(280, -1));
        gauge_ = new wxGauge(dialog_, 1003, 100);
        top->Add(text_, 0, wxALL | wxEXPAND, 8);
        top->Add(gauge_, 0, wxALL | wxEXPAND, 8);
        if (model.CaptionId() != 111) {
            auto* cancel = new wxButton(dialog_, 2, "Cancel");
            cancel->Bind(wxEVT_BUTTON, [&model](wxCommandEvent&) { model.Cancel(); });
            top->Add(cancel, 0, wxALL | wxALIGN_CENTER, 8);
        }
        dialog_->SetSizerAndFit(top);
        dialog_->Show();
        disabler_ = std::make_unique<wxWindowDisabler>(dialog_);
    }
    ~ProgressWindow() override {
        disabler_.reset();
        dialog_->Destroy();
    }
    void Update(const CCancelProgressDlg& model) override {
        text_->SetLabel(W(model.Text()));
        gauge_->SetRange(std::max(1, model.High() - model.Low()));
        gauge_->SetValue(std::clamp(model.Position() - model.Low(), 0, gauge_->GetRange()));
        wxSafeYield(dialog_, true);
    }

  private:
    wxDialog* dialog_;
    wxStaticText* text_;
    wxGauge* gauge_;
    std::unique_ptr<wxWindowDisabler> disabler_;
};

class MainWindow : public wxDialog {
  public:
    explicit MainWindow(CDatabaseUtilityApp& app)
        : wxDialog(nullptr, wxID_ANY, CDatabaseUtilityDlg::kTitle),
          model_(app, Windows()) {
        model_.OnInitDialog();
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* buttons = new wxFlexGridSizer(2, 6, 10);
        Big(buttons, 1000, IDB_CREATEU, IDB_CREATED, IDB_CREATEF, "Create Tessaro Tables in a database",
            &CDatabaseUtilityDlg::OnCreateTables);
        Big(buttons, 1001, IDB_IMPORTU, IDB_IMPORTD, IDB_IMPORTF,
            "Import Tessaro information from a log file", &CDatabaseUtilityDlg::OnImport);
        Big(buttons, 1002, IDB_EXPORTU, IDB_EXPORTD, IDB_EXPORTF,
            "Export Tessaro information to a log file", &CDatabaseUtilityDlg::OnExport);
        Big(buttons, 1007, IDB_PURGEU, IDB_PURGED, IDB_PURGEF, "Remove information from Tessaro Database",
            &CDatabaseUtilityDlg::OnPurge);
        buttons->Add(new wxStaticBitmap(this, 1044, wxBitmap(IDB_GRAY_PU)));
        buttons->AddSpacer(1);
        top->Add(buttons, 0, wxALL, 10);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        connect_ = new wxButton(this, 1004, W(model_.connectButtonText));
        row->Add(connect_, 0, wxALL, 4);
        row->Add(new wxButton(this, 1008, "Settings..."), 0, wxALL, 4);
        row->Add(new wxButton(this, wxID_CANCEL, "Exit"), 0, wxALL, 4);
        top->Add(row, 0, wxALL | wxALIGN_RIGHT, 6);
        status_ = new wxStaticText(this, 1006, W(model_.statusText), wxDefaultPosition,
                                   wxDefaultSize, wxBORDER_SUNKEN);
        top->Add(status_, 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(top);
        Trace();
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(&CDatabaseUtilityDlg::OnConnect); }, 1004);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(&CDatabaseUtilityDlg::OnSettings); }, 1008);
        // No system menu under GTK: About sits on the context menu.
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
            wxMenu menu;
            menu.Append(16, "&About Tessaro Database Utility...");
            PopupMenu(&menu);
        });
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { About(); }, 16);
    }

  private:
    static MainDialogWindows Windows() {
        MainDialogWindows w;
        w.exportOptions = [](CExportOptionsDlg& m) { return ExportOptionsWindow(m).ShowModal() == wxID_OK; };
        w.purgeOptions = [](CPurgeOptionsDlg& m) { return PurgeOptionsWindow(m).ShowModal() == wxID_OK; };
        w.createOptions = ShowCreateOptions;
        w.fileDialog = ShowFileDialog;
        w.settingsSheet = ShowSettingsSheet;
        return w;
    }
    void Big(wxFlexGridSizer* sizer, int id, const char* const* up, const char* const* down,
             const char* const* focus, const char* text, void (CDatabaseUtilityDlg::*handler)()) {
        auto* button = new wxBitmapButton(this, id, wxBitmap(up));
        button->SetBitmapPressed(wxBitmap(down));
        button->SetBitmapFocus(wxBitmap(focus));
        button->SetToolTip(text);
        sizer->Add(button);
        sizer->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
        Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { Run(handler); }, id);
    }
    void Run(void (CDatabaseUtilityDlg::*handler)()) {
        (model_.*handler)();
        connect_->SetLabel(W(model_.connectButtonText));
        status_->SetLabel(W(model_.statusText));
        Layout();
        Trace();
    }
    void Trace() const {
        TraceStatus("status", model_.statusText);
        TraceStatus("button", model_.connectButtonText);
    }
    void About() {
        wxDialog about(this, 100, "About Tessaro Database Utility");
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(new wxStaticText(&about, wxID_ANY, "Tessaro Database Utilities v2.5"), 0, wxALL, 12);
        top->Add(about.CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 8);
        about.SetSizerAndFit(top);
        about.ShowModal();
    }

    CDatabaseUtilityDlg model_;
    wxButton* connect_;
    wxStaticText* status_;
};

}  // namespace

void ShowMainWindow(CDatabaseUtilityApp& app) {
    CCancelProgressDlg::SetViewFactory(
        [](CCancelProgressDlg& model) { return std::make_unique<ProgressWindow>(model); });
    MainWindow window(app);
    window.ShowModal();
    CCancelProgressDlg::SetViewFactory({});
}

}  // namespace fwd
