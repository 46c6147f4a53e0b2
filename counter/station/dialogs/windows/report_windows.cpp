#include "dialogs/windows/report_windows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/main_frame.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// A text control as the field routines see it.
class WxEdit : public ui::CEditText {
  public:
    explicit WxEdit(wxTextCtrl* control) : control_(control) {}
    std::string GetWindowText() const override {
        return std::string(control_->GetValue().utf8_str());
    }
    void SetWindowText(const std::string& text) override { control_->ChangeValue(W(text)); }
    void UpdateWindow() override { control_->Update(); }

  private:
    wxTextCtrl* control_;
};

}  // namespace

void OutputControls::Build(wxWindow* parent, wxSizer* sizer, int viewId, int printId,
                           int labelId, int printerId, const std::string& printerName) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    view = new wxRadioButton(parent, viewId, "View", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    print = new wxRadioButton(parent, printId, "Print");
    printerLabel = new wxStaticText(parent, labelId, "Printer:");
    printer = new wxTextCtrl(parent, printerId, W(printerName));
    for (wxWindow* w : std::initializer_list<wxWindow*>{view, print, printerLabel})
        row->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    row->Add(printer, 1, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND);
    view->SetValue(true);
    Follow();
}

void OutputControls::Follow() {
    const bool printing = print->GetValue();
    printerLabel->Enable(printing);
    printer->Enable(printing);
}

CReportCriteriaDlg::CReportCriteriaDlg(wxWindow* parent, CMainFrame& frame, ReportKind kind)
    : ZQDialog(static_cast<int>(ReportDialogOf(kind).templateId), parent, true), model(kind),
      frame_(frame) {
    const ReportDialogDef& def = model.Def();
    SetTitle(W(S(def.title)));
    model.Initialize(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    output_.Build(this, sizer, def.viewRadio, def.printRadio, def.printerLabel, def.printerText,
                  model.printerName);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    for (const auto& f : def.fields) {
        grid->Add(new wxStaticText(this, wxID_ANY, f.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* text = new wxTextCtrl(this, f.id, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
        if (f.maxLength > 0) text->SetMaxLength(static_cast<unsigned long>(f.maxLength));
        grid->Add(text, 1, wxEXPAND);
        texts_[f.id] = text;
    }
    sizer->Add(grid, 0, wxEXPAND | wxALL, 6);
    auto* boxGrid = new wxGridSizer(3, 2, 6);
    for (const auto& b : def.boxes) {
        auto* box = new wxCheckBox(this, b.id, b.label);
        box->SetValue(b.checked);
        boxGrid->Add(box);
        boxes_[b.id] = box;
    }
    sizer->Add(boxGrid, 0, wxEXPAND | wxALL, 6);
    auto* detailRow = new wxBoxSizer(wxHORIZONTAL);
    detailed_ = new wxRadioButton(this, def.detailedRadio, "Detailed", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    summary_ = new wxRadioButton(this, def.summaryRadio, "Summary");
    detailed_->SetValue(true);
    detailRow->Add(detailed_, 0, wxALL, 4);
    detailRow->Add(summary_, 0, wxALL, 4);
    sizer->Add(detailRow);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    model.Exchange(false, [this](int id) { return Edit(id); });
    auto onOutput = [this](wxCommandEvent&) {
        ReadChoices();
        if (!model.Exchange(true, [this](int id) { return Edit(id); })) {
            // The field's message was shown; the choice still follows the radio buttons.
        }
        output_.Follow();
    };
    output_.view->Bind(wxEVT_RADIOBUTTON, onOutput);
    output_.print->Bind(wxEVT_RADIOBUTTON, onOutput);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    CreateDialogToolTips();
    CentreOnParent();
}

wxTextCtrl* CReportCriteriaDlg::Text(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? nullptr : it->second;
}

ui::CEditText* CReportCriteriaDlg::Edit(int id) {
    wxTextCtrl* text = Text(id);
    if (!text) return nullptr;
    auto& edit = edits_[id];
    if (!edit) edit = std::make_unique<WxEdit>(text);
    return edit.get();
}

void CReportCriteriaDlg::ReadChoices() {
    for (const auto& [id, box] : boxes_) model.boxes[id] = box->GetValue();
    model.detail = summary_->GetValue() ? 1 : 0;
    model.view = output_.view->GetValue();
    model.printerName = std::string(output_.printer->GetValue().utf8_str());
}

void CReportCriteriaDlg::OnOk() {
    ReadChoices();
    const int focus = model.OnOk(frame_, [this](int id) { return Edit(id); },
                                 [this] { EndModal(wxID_OK); });
    if (focus > 0)
        if (wxTextCtrl* text = Text(focus)) text->SetFocus();
}

CViewPrintReportDlg::CViewPrintReportDlg(wxWindow* parent, CMainFrame& frame, unsigned titleId,
                                         unsigned codeId)
    : ZQDialog(5029, parent, true), frame_(frame) {
    ready_ = model.Initialize(frame, titleId, codeId);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    output_.Build(this, sizer, 6300, 6301, 6302, 6303, model.printerName);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    if (ready_) SetTitle(W(model.title));
    auto onOutput = [this](wxCommandEvent&) { output_.Follow(); };
    output_.view->Bind(wxEVT_RADIOBUTTON, onOutput);
    output_.print->Bind(wxEVT_RADIOBUTTON, onOutput);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        model.view = output_.view->GetValue();
        model.printerName = std::string(output_.printer->GetValue().utf8_str());
        model.OnOk(frame_, [this] { EndModal(wxID_OK); });
    }, wxID_OK);
    CreateDialogToolTips();
    CentreOnParent();
}

CSettlementDlg::CSettlementDlg(wxWindow* parent, CMainFrame& frame)
    : ZQDialog(5031, parent, false), frame_(frame) {
    SetTitle(W(S(11367)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    credit_ = new wxRadioButton(this, 5910, "Credit", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    debit_ = new wxRadioButton(this, 5913, "Debit");
    auto* preview = new wxButton(this, 5912, "Preview...");
    row->Add(credit_, 0, wxALL, 4);
    row->Add(debit_, 0, wxALL, 4);
    row->Add(preview, 0, wxALL, 4);
    sizer->Add(row);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    const SettlementState state = SettlementStart(frame);
    credit_->SetValue(state.credit);
    debit_->SetValue(state.debit);
    credit_->Enable(state.creditEnabled);
    debit_->Enable(state.debitEnabled);
    preview->Enable(state.previewEnabled);
    preview->Bind(wxEVT_BUTTON,
                  [this](wxCommandEvent&) { SettlementPreview(frame_, credit_->GetValue()); });
    CreateDialogToolTips();
    CentreOnParent();
}

}  // namespace station
