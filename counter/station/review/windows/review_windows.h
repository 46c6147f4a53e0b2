#pragma once
// The batch review and the import/export dialog on the screen: thin windows that hand every
// control to their toolkit-free models and show what the models hold.
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <map>

#include "common/windows/zq_dialog.h"
#include "review/batch_review.h"
#include "review/import_export.h"
#include "review/trans_lookup.h"

namespace station {

class BatchReviewWindow : public ZQDialog {
  public:
    BatchReviewWindow(wxWindow* parent, CBatchReviewDlg& model);
    // The model's state on the controls: texts, flags, enabled buttons, result rows.
    void ShowModel();
    // The controls' values into the model.
    void TakeControls();
    wxListCtrl* List() const { return list_; }
    // Runs a command of the dialog as its button would.
    void RunCommand(int id);

  private:
    void OnButton(wxCommandEvent& event);
    CBatchReviewDlg& model_;
    std::map<int, wxTextCtrl*> edits_;
    std::map<int, wxCheckBox*> boxes_;
    wxRadioButton *allMatches_ = nullptr, *oneAtATime_ = nullptr;
    std::map<int, wxWindow*> buttons_;
    wxListCtrl* list_ = nullptr;
};

class LookupWindow : public ZQDialog {
  public:
    LookupWindow(wxWindow* parent, CTransLookupDlg& model);
    void ShowModel();
    void TakeControls();
    wxListCtrl* List() const { return list_; }
    void RunCommand(int id);

  private:
    CTransLookupDlg& model_;
    std::map<int, wxTextCtrl*> edits_;
    std::map<int, wxCheckBox*> boxes_;
    wxRadioButton *allMatches_ = nullptr, *oneAtATime_ = nullptr;
    std::map<int, wxWindow*> buttons_;
    wxListCtrl* list_ = nullptr;
};

class ImportExportWindow : public ZQDialog {
  public:
    ImportExportWindow(wxWindow* parent, CImportExportDlg& model, bool exportMode);
    void ShowModel();

  private:
    void OnButton(wxCommandEvent& event);
    CImportExportDlg& model_;
    bool export_;
    wxListBox *available_ = nullptr, *selected_ = nullptr;
    wxTextCtrl *separator_ = nullptr, *surround_ = nullptr, *report_ = nullptr;
    wxCheckBox* titles_ = nullptr;
    wxTimer noDataTimer_;
};

}  // namespace station
