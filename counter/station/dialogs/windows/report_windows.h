#pragma once
// The report dialogs and the settlement dialog over their models.
#include <map>
#include <memory>

#include "common/windows/zq_dialog.h"
#include "dialogs/reports.h"

class wxRadioButton;
class wxTextCtrl;
class wxStaticText;
class wxCheckBox;
class wxButton;

namespace station {

class CMainFrame;

// The output choice: View or Print with the report printer's name.
struct OutputControls {
    wxRadioButton *view = nullptr, *print = nullptr;
    wxStaticText* printerLabel = nullptr;
    wxTextCtrl* printer = nullptr;
    void Build(wxWindow* parent, wxSizer* sizer, int viewId, int printId, int labelId,
               int printerId, const std::string& printerName);
    void Follow();
};

class CReportCriteriaDlg : public ZQDialog {
  public:
    CReportCriteriaDlg(wxWindow* parent, CMainFrame& frame, ReportKind kind);
    ReportCriteria model;
    wxTextCtrl* Text(int id) const;

  private:
    void ReadChoices();
    ui::CEditText* Edit(int id);
    void OnOk();

    CMainFrame& frame_;
    OutputControls output_;
    std::map<int, wxTextCtrl*> texts_;
    std::map<int, wxCheckBox*> boxes_;
    std::map<int, std::unique_ptr<ui::CEditText>> edits_;
    wxRadioButton *detailed_ = nullptr, *summary_ = nullptr;
};

class CViewPrintReportDlg : public ZQDialog {
  public:
    CViewPrintReportDlg(wxWindow* parent, CMainFrame& frame, unsigned titleId, unsigned codeId);
    FixedReport model;
    bool Ready() const { return ready_; }

  private:
    CMainFrame& frame_;
    OutputControls output_;
    bool ready_ = false;
};

class CSettlementDlg : public ZQDialog {
  public:
    CSettlementDlg(wxWindow* parent, CMainFrame& frame);

  private:
    CMainFrame& frame_;
    wxRadioButton *credit_, *debit_;
};

}  // namespace station
