#include "form/windows/vat_rate_page.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "form/form_view.h"
#include "form/vat_rates.h"
#include "shell/main_frame.h"

namespace station {
namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The page (dialog 5044): the model under its controls.
class VatRatePanel : public wxPanel {
  public:
    VatRatePanel(wxWindow* parent, TransactionFormView& view)
        : wxPanel(parent, 5044), model_(view) {
        using D = CVATRateTableDlg;
        auto* column = new wxBoxSizer(wxVERTICAL);
        list_ = new wxListBox(this, D::kRateListId, wxDefaultPosition, wxSize(160, 140));
        column->Add(list_, 1, wxEXPAND | wxALL, 6);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        edit_ = new wxTextCtrl(this, D::kRateEditId);
        spin_ = new wxSpinButton(this, D::kSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin_->SetRange(0, D::kSpinMax);
        row->Add(edit_, 1, wxALL, 2);
        row->Add(spin_, 0, wxALL, 2);
        row->Add(new wxButton(this, D::kAddId, "&Add"), 0, wxALL, 2);
        delete_ = new wxButton(this, D::kDeleteId, "&Delete");
        row->Add(delete_, 0, wxALL, 2);
        column->Add(row, 0, wxEXPAND | wxALL, 4);
        SetSizerAndFit(column);

        model_.OnInitDialog();
        ShowModel();
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Run(&D::OnAdd); }, D::kAddId);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Run(&D::OnDelete); }, D::kDeleteId);
        list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
            model_.selected = list_->GetSelection();
            Run(&D::OnSelChangeRates);
        });
        spin_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { Spin(1); });
        spin_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { Spin(-1); });
    }
    // The sheet's OK: the list stored.
    void Commit() {
        Take();
        model_.OnOK();
    }

  private:
    void ShowModel() {
        list_->Clear();
        for (const std::string& entry : model_.entries) list_->Append(Text(entry));
        if (model_.selected >= 0) list_->SetSelection(model_.selected);
        delete_->Enable(model_.deleteEnabled);
        if (edit_->GetValue() != Text(model_.rateEdit.text))
            edit_->ChangeValue(Text(model_.rateEdit.text));
    }
    void Take() { model_.rateEdit.text = std::string(edit_->GetValue().utf8_str()); }
    void Run(void (CVATRateTableDlg::*step)()) {
        Take();
        (model_.*step)();
        ShowModel();
    }
    void Spin(int step) {
        Take();
        model_.OnDeltaPosRate(step);
        ShowModel();
    }
    CVATRateTableDlg model_;
    wxListBox* list_ = nullptr;
    wxTextCtrl* edit_ = nullptr;
    wxSpinButton* spin_ = nullptr;
    wxButton* delete_ = nullptr;
};

}  // namespace

void RunVatRateSheet(wxWindow* parent, TransactionFormView& view) {
    wxDialog sheet(parent, wxID_ANY, "Rate Table");
    auto* column = new wxBoxSizer(wxVERTICAL);
    VatRatePanel* page = new VatRatePanel(&sheet, view);
    column->Add(page, 1, wxEXPAND);
    column->Add(sheet.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    sheet.SetSizerAndFit(column);
    if (sheet.ShowModal() == wxID_OK) page->Commit();
}

std::function<void()> AddVatRatePage(wxBookCtrlBase* book, CZOVgui32View& view) {
    auto* form = dynamic_cast<TransactionFormView*>(&view);
    if (!form) return {};
    VatRatePanel* page = new VatRatePanel(book, *form);
    book->AddPage(page, "VAT Rates");
    return [page] { page->Commit(); };
}

void InstallVatRateHook(wxWindow* parent, CMainFrame& frame, TransactionFormView& view) {
    frame.dialogHooks[cmd::kRateTable] = [parent, &view] { RunVatRateSheet(parent, view); };
}

}  // namespace station
