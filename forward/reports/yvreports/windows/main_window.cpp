#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <memory>

#include "common/windows/date_time_edit_window.h"
#include "ui/status_trace.h"
#include "windows/report_windows.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/properties_sheet.h"
#include "yvreports/report_objects.h"
#include "yvreports/reports_dialog.h"

namespace fwd {
namespace {

wxString Text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

class MainWindow : public wxDialog {
  public:
    explicit MainWindow(CReportsDlg& model)
        : wxDialog(nullptr, wxID_ANY, "Tessaro Reports"), model_(model) {
        model_.windows.choose_file = [this](bool save) { return ChooseFile(save); };
        model_.windows.save_as = [this](CSaveReportAsDlg& dialog) { return ShowSaveReportAs(dialog); };
        model_.windows.settings = ShowSettingsSheet;
        model_.windows.properties = [this](YReportObject& report) {
            YPropertiesPropertySheet::Windows windows;
            windows.constraint = [this](CConstraintDlg& dialog) { return ShowConstraintWindow(dialog, this); };
            windows.save_as = model_.windows.save_as;
            YPropertiesPropertySheet sheet("Properties - " + report.GetName(), report, model_.SheetContext(),
                                           windows);
            return ShowPropertiesSheet(sheet, this);
        };

        auto* reports = new wxStaticBoxSizer(wxVERTICAL, this, "Reports");
        auto* modes = new wxBoxSizer(wxHORIZONTAL);
        standard_ = new wxRadioButton(this, 1104, "Standard", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        custom_ = new wxRadioButton(this, 1105, "Custom");
        modes->Add(standard_, 0, wxRIGHT, 10);
        modes->Add(custom_);
        reports->Add(modes, 0, wxALL, 5);
        list_ = new wxListBox(this, 1066, wxDefaultPosition, wxSize(260, 140));
        reports->Add(list_, 1, wxALL | wxEXPAND, 5);
        auto* actions = new wxBoxSizer(wxHORIZONTAL);
        for (const auto& [id, caption] : {std::pair{1027, "&Run Report"}, std::pair{1022, "C&ustomize"},
                                          std::pair{1039, "&Delete"}, std::pair{1141, "&Export"},
                                          std::pair{1142, "&Import"}})
            actions->Add(new wxButton(this, id, caption), 0, wxRIGHT, 4);
        reports->Add(actions, 0, wxALL, 5);

        auto* range = new wxStaticBoxSizer(wxVERTICAL, this, "Date Range");
        auto* grid = new wxFlexGridSizer(3, 4, 4);
        grid->Add(new wxStaticText(this, wxID_ANY, ""));
        grid->Add(new wxStaticText(this, wxID_ANY, "Date"));
        grid->Add(new wxStaticText(this, wxID_ANY, "Time"));
        from_date_ = AddEdit<DateEditWindow>(grid, "From:", CReportsDlg::kFromDate, 1130, from_time_,
                                             CReportsDlg::kFromTime, 1131);
        to_date_ = AddEdit<DateEditWindow>(grid, "To:", CReportsDlg::kToDate, 1132, to_time_,
                                           CReportsDlg::kToTime, 1133);
        range->Add(grid, 0, wxALL, 5);

        auto* destination = new wxStaticBoxSizer(wxHORIZONTAL, this, "Destination");
        screen_ = new wxRadioButton(this, 1067, "Screen", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        printer_ = new wxRadioButton(this, 1068, "Printer");
        destination->Add(screen_, 0, wxALL, 5);
        destination->Add(printer_, 0, wxALL, 5);

        status_ = new wxStaticText(this, 1071, "Disconnected");
        auto* bottom = new wxBoxSizer(wxHORIZONTAL);
        connect_ = new wxButton(this, 1070, "&Connect...");
        bottom->Add(connect_, 0, wxRIGHT, 4);
        bottom->Add(new wxButton(this, 1026, "&Settings..."), 0, wxRIGHT, 4);
        bottom->Add(new wxButton(this, 1160, "&Help"), 0, wxRIGHT, 4);
        bottom->Add(new wxButton(this, wxID_CANCEL, "E&xit"));

        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(reports, 1, wxALL | wxEXPAND, 8);
        top->Add(range, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
        top->Add(destination, 0, wxALL | wxEXPAND, 8);
        top->Add(status_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
        top->Add(bottom, 0, wxALL | wxALIGN_RIGHT, 8);
        SetSizerAndFit(top);

        model_.OnInitDialog();
        Mirror(kAll);

        standard_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Act(&CReportsDlg::OnStandard); });
        custom_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Act(&CReportsDlg::OnCustom); });
        screen_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Act(&CReportsDlg::OnScreen); });
        printer_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Act(&CReportsDlg::OnPrinter); });
        list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
            model_.OnSelChange(list_->GetSelection());
            Mirror(kButtons);
        });
        list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Act(&CReportsDlg::OnDoubleClick, true); });
        BindButton(1027, &CReportsDlg::OnRunReport, true);
        BindButton(1022, &CReportsDlg::OnCustomize, true);
        BindButton(1039, &CReportsDlg::OnDelete);
        BindButton(1141, &CReportsDlg::OnExport);
        BindButton(1142, &CReportsDlg::OnImport);
        BindButton(1070, &CReportsDlg::OnConnect, true);
        BindButton(1026, &CReportsDlg::OnSettings);
        BindButton(1160, &CReportsDlg::OnHelp);
        // No system menu under GTK: About sits on the context menu.
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
            const std::string about = ReportString(101);
            if (about.empty()) return;
            wxMenu menu;
            menu.Append(16, Text(about));
            PopupMenu(&menu);
        });
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { About(); }, 16);
    }

  private:
    enum What { kButtons = 1, kAll = 3 };

    template <typename Date>
    Date* AddEdit(wxFlexGridSizer* grid, const char* label, int date_id, int date_spin, TimeEditWindow*& time,
                  int time_id, int time_spin) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* date = new Date(this, date_id, wxDefaultPosition, wxSize(110, -1));
        auto* date_spinner = new DateSpinWindow(this, date_spin);
        date_spinner->SetBuddy(date);
        auto* date_row = new wxBoxSizer(wxHORIZONTAL);
        date_row->Add(date);
        date_row->Add(date_spinner, 0, wxEXPAND);
        grid->Add(date_row);
        time = new TimeEditWindow(this, time_id, wxDefaultPosition, wxSize(110, -1));
        auto* time_spinner = new DateSpinWindow(this, time_spin);
        time_spinner->SetBuddy(time);
        auto* time_row = new wxBoxSizer(wxHORIZONTAL);
        time_row->Add(time);
        time_row->Add(time_spinner, 0, wxEXPAND);
        grid->Add(time_row);
        return date;
    }

    void BindButton(int id, void (CReportsDlg::*action)(), bool busy = false) {
        Bind(wxEVT_BUTTON, [this, action, busy](wxCommandEvent&) { Act(action, busy); }, id);
    }

    // The edits' texts reach the model before an action, and all it changed is shown after.
    void Act(void (CReportsDlg::*action)(), bool busy = false) {
        Pull(*from_date_, model_.from_date_edit);
        Pull(*to_date_, model_.to_date_edit);
        Pull(*from_time_, model_.from_time_edit);
        Pull(*to_time_, model_.to_time_edit);
        {
            std::unique_ptr<wxBusyCursor> wait;
            if (busy) wait = std::make_unique<wxBusyCursor>();
            (model_.*action)();
        }
        Mirror(kAll);
    }

    template <typename Window, typename Model>
    static void Pull(Window& window, Model& model) {
        window.Pull();
        model.SetWindowText(window.model().GetWindowText());
    }
    template <typename Window, typename Model>
    static void Push(Window& window, const Model& model) {
        window.model().SetWindowText(model.GetWindowText());
        window.Push();
    }

    void Mirror(What what) {
        if (what == kAll) {
            standard_->SetValue(model_.mode == 1);
            custom_->SetValue(model_.mode == 0);
            list_->Clear();
            for (const auto& item : model_.list) list_->Append(Text(item.text));
            if (model_.selection >= 0) list_->SetSelection(model_.selection);
            screen_->SetValue(!model_.printer_checked);
            printer_->SetValue(model_.printer_checked);
            status_->SetLabel(Text(model_.status));
            ui::trace_status("status", model_.status);
            connect_->SetLabel(Text(model_.connect_caption));
            Push(*from_date_, model_.from_date_edit);
            Push(*to_date_, model_.to_date_edit);
            Push(*from_time_, model_.from_time_edit);
            Push(*to_time_, model_.to_time_edit);
        }
        FindWindow(1027)->Enable(model_.run_enabled);
        FindWindow(1022)->Enable(model_.customize_enabled);
        ui::trace_status("run", model_.run_enabled ? "enabled" : "disabled");
        ui::trace_status("customize", model_.customize_enabled ? "enabled" : "disabled");
        FindWindow(1039)->Enable(model_.delete_enabled);
        FindWindow(1141)->Enable(model_.export_enabled);
        FindWindow(1142)->Enable(model_.import_enabled);
    }

    std::string ChooseFile(bool save) {
        wxFileDialog chooser(this, save ? "Export Report" : "Import Report", "", "",
                             "Report files (*.yvc)|*.yvc|All files (*)|*",
                             save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        return chooser.ShowModal() == wxID_OK ? Utf8(chooser.GetPath()) : std::string();
    }

    bool ShowSaveReportAs(CSaveReportAsDlg& dialog) {
        wxDialog window(this, wxID_ANY, "Save Report As");
        auto* name = new wxTextCtrl(&window, wxID_ANY, Text(dialog.name));
        auto* description = new wxTextCtrl(&window, wxID_ANY, Text(dialog.description));
        auto* grid = new wxFlexGridSizer(2, 5, 5);
        grid->Add(new wxStaticText(&window, wxID_ANY, "Name:"));
        grid->Add(name, 1, wxEXPAND);
        grid->Add(new wxStaticText(&window, wxID_ANY, "Description:"));
        grid->Add(description, 1, wxEXPAND);
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(grid, 1, wxALL | wxEXPAND, 10);
        top->Add(window.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
        window.SetSizerAndFit(top);
        window.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
            dialog.name = Utf8(name->GetValue());
            dialog.description = Utf8(description->GetValue());
            if (dialog.OnSave()) window.EndModal(wxID_OK);
            else name->SetFocus();
        }, wxID_OK);
        return window.ShowModal() == wxID_OK;
    }

    void About() {
        wxDialog about(this, 100, "About Tessaro Reports");
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(new wxStaticText(&about, wxID_ANY, "Tessaro Reports v2.5.0"), 0, wxALL, 12);
        top->Add(about.CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 8);
        about.SetSizerAndFit(top);
        about.ShowModal();
    }

    CReportsDlg& model_;
    wxRadioButton *standard_, *custom_, *screen_, *printer_;
    wxListBox* list_;
    DateEditWindow *from_date_, *to_date_;
    TimeEditWindow *from_time_, *to_time_;
    wxStaticText* status_;
    wxButton* connect_;
};

class CreateTablesWindow : public wxDialog {
  public:
    explicit CreateTablesWindow(CCreateTablesDlg& model)
        : wxDialog(nullptr, wxID_ANY, "Tessaro Reports Tables"), model_(model) {
        std::string missing;
        if (model_.merchant_list_missing) missing += "MERCHANT_LIST\n";
        if (model_.store_list_missing) missing += "STORE_LIST\n";
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(new wxStaticText(this, wxID_ANY, Text(missing)), 0, wxALL, 12);
        top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(top);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            wxBusyCursor wait;
            if (model_.OnOk()) EndModal(wxID_OK);
            else FindWindow(wxID_OK)->Enable(model_.ok_enabled);
        }, wxID_OK);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            model_.OnCancel();
            EndModal(wxID_CANCEL);
        }, wxID_CANCEL);
        // Closing the window is a refusal too.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            model_.OnCancel();
            EndModal(wxID_CANCEL);
        });
    }

  private:
    CCreateTablesDlg& model_;
};

class ChooseDataSourceWindow : public wxDialog {
  public:
    explicit ChooseDataSourceWindow(CChooseDataSourceDlg& model)
        : wxDialog(nullptr, wxID_ANY, "Choose Datasource"), model_(model) {
        model_.OnInitDialog();
        list_ = new wxListCtrl(this, 1058, wxDefaultPosition, wxSize(400, 200),
                               wxLC_REPORT | wxLC_SINGLE_SEL);
        list_->AppendColumn("Datasource Name", wxLIST_FORMAT_LEFT, 198);
        list_->AppendColumn("Description", wxLIST_FORMAT_LEFT, 198);
        for (std::size_t i = 0; i < model_.rows.size(); ++i) {
            const long row = list_->InsertItem(static_cast<long>(i), Text(model_.rows[i].name));
            list_->SetItem(row, 1, Text(model_.rows[i].description));
        }
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(list_, 1, wxALL | wxEXPAND, 10);
        top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(top);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Ok(); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            model_.OnCancel();
            EndModal(wxID_CANCEL);
        }, wxID_CANCEL);
    }

  private:
    void Ok() {
        model_.selection = static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
        model_.OnOk();
        EndModal(wxID_OK);
    }

    CChooseDataSourceDlg& model_;
    wxListCtrl* list_;
};

}  // namespace

void ShowReportsWindow(CReportsDlg& model) {
    MainWindow window(model);
    window.ShowModal();
}

void ShowCreateTablesWindow(CCreateTablesDlg& model) {
    CreateTablesWindow window(model);
    window.ShowModal();
}

bool ShowChooseDataSourceWindow(CChooseDataSourceDlg& model) {
    ChooseDataSourceWindow window(model);
    return window.ShowModal() == wxID_OK;
}

}  // namespace fwd
