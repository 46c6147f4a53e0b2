#pragma once
// The transaction form on the screen: the current list kind's tab control with a page window per
// tab (created by the UI layer from the page's run-time description) and the status window.
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "form/form_view.h"
#include "form/trans_entry_dlg.h"

namespace station {

class FormWindow : public wxPanel {
  public:
    FormWindow(wxWindow* parent, TransactionFormView& view);
    // Shows the view's current list kind, tabs and status lines again.
    void Rebuild();
    wxNotebook* Tabs() const { return tabs_; }
    std::string StatusLine(int n) const;
    std::string LogText() const;

  private:
    void ShowStatus();
    TransactionFormView& view_;
    wxNotebook* tabs_ = nullptr;
    wxStaticText* lines_[4] = {};
    wxTextCtrl* log_ = nullptr;
    std::vector<std::unique_ptr<CTransEntryDlg>> pages_;
};

// The window's pixels as they are on the screen, written as a PNG file.
bool SaveWindowPicture(wxWindow& window, const std::string& path);

}  // namespace station
