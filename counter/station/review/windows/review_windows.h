#pragma once
// The batch review, the settled-transaction search and the import/export dialog on the screen: thin
// windows that hand every control to their toolkit-free models and show what the models hold.
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/windows/zq_dialog.h"
#include "review/batch_review.h"
#include "review/import_export.h"
#include "review/trans_lookup.h"

namespace station {

// What the two search windows share: the criteria's text fields and check boxes, the all-or-one
// radio pair, the result list and the row of buttons, built from tables, and the search's own
// commands.
class SearchWindow : public ZQDialog {
  public:
    // The model's state on the controls: texts, flags, enabled buttons, result rows.
    virtual void ShowModel() = 0;
    // The controls' values into the model.
    virtual void TakeControls() = 0;
    // Runs a command of the dialog as its button would.
    virtual void RunCommand(int id) = 0;
    wxListCtrl* List() const { return list_; }

  protected:
    SearchWindow(int templateId, wxWindow* parent, const wxString& title, CRecordSearch& search);
    using Labels = std::vector<std::pair<int, std::string>>;
    // The controls, top to bottom; buttons run RunCommand and a row in focus tells the model.
    void BuildControls(const Labels& edits, const Labels& checks, int allId, int oneId, int listId,
                       const Labels& buttons);
    // The radio pair, each control's enabled state and, when the model's rows changed, the
    // result rows.
    void ShowCommon();
    // The radio pair and each control's enabled state.
    void ShowStates();
    // Find, Next, Clear and Clear results by the dialog's ids; another command does nothing.
    void RunSearchCommand(int id, int findId, int nextId, int clearId, int clearResultsId);

    std::map<int, wxTextCtrl*> edits_;
    std::map<int, wxCheckBox*> boxes_;
    wxRadioButton *allMatches_ = nullptr, *oneAtATime_ = nullptr;
    std::map<int, wxWindow*> buttons_;
    wxListCtrl* list_ = nullptr;

  private:
    CRecordSearch& search_;
    // The revision of the model's rows that the list shows; none at first.
    unsigned shownRevision_ = 0;
    bool rowsShown_ = false;
};

class BatchReviewWindow : public SearchWindow {
  public:
    BatchReviewWindow(wxWindow* parent, CBatchReviewDlg& model);
    void ShowModel() override;
    void TakeControls() override;
    void RunCommand(int id) override;

  private:
    CBatchReviewDlg& model_;
};

class LookupWindow : public SearchWindow {
  public:
    LookupWindow(wxWindow* parent, CTransLookupDlg& model);
    void ShowModel() override;
    void TakeControls() override;
    void RunCommand(int id) override;

  private:
    CTransLookupDlg& model_;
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
