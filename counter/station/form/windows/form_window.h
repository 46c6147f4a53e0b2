#pragma once
// The transaction form on the screen: the current list kind's tab control with a page window per
// tab (created by the UI layer from the page's run-time description) and the status window.
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/form_view.h"

namespace station {

class CAnimationDlg;

class FormWindow : public wxPanel {
  public:
    FormWindow(wxWindow* parent, TransactionFormView& view);
    // Shows the view's current list kind, tabs and status lines again; the page windows are made
    // again only when the tabs changed.
    void Rebuild();
    // How much larger the pages' area must grow to show the longest page whole.
    wxSize PageShortfall() const;
    wxNotebook* Tabs() const { return tabs_; }
    std::string StatusLine(int n) const;
    // A key pressed anywhere on the form goes through the current list kind's accelerators
    // first; true when it became a command.
    // modifiers: kAccelShift and kAccelControl.
    bool TranslateKey(int keyCode, bool alt, unsigned modifiers = 0);
    std::string LogText() const;
    // The transactions list, line-item list, help list box and their buttons show the view's
    // state; the help list the view's help lines.
    void ShowLists();
    wxWindow* TransList(int listKind) const { return lists_[listKind]; }
    // Submit (6410) and Clear (6409) as the clerk presses them.
    wxButton* SubmitButton() const { return submit_; }
    wxButton* ClearButton() const { return clear_; }
    wxButton* HelpButton() const { return helpButton_; }
    wxButton* ListButton() const { return listButton_; }
    // F1 on a field of the page: its help, by the field's control id.
    std::function<void(int controlId)> onFieldHelp;
    // The logo window (template 5034), shown beside the status lines for list kinds 0-2.
    CAnimationDlg* Logo() const { return logo_; }

    ~FormWindow() override;
    // The page window of a tab on the screen; null when it has none.
    wxWindow* PageWindow(int tab) const;

  private:
    // The screen's control of a page model's run-time control, and the other way round.
    wxWindow* ScreenControlOf(const ui::Window* window) const;
    ui::Window* ModelControlOf(const wxWindow* control) const;
    // Typed keys that were no swipe go back into their edit when its page is still on the form.
    void ReplayInto(const WedgeFocus& edit, const std::string& text);
    void ShowStatus();
    // The logo sits at the status panel's left + 150, top + 7, wherever the form is.
    void PlaceLogo();
    void OnTopMoved(wxMoveEvent& event);
    void OnTabChanging(wxBookCtrlEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // The page windows show what their models hold: enabled, shown and text; the current page
    // also its scroll position and focus.
    void ShowPageState();
    // Typed text goes into the page's model (and through its filters).
    void OnPageText(wxCommandEvent& event);
    TransactionFormView& view_;
    std::string shownTabs_;
    wxSize pageExtent_;  // of the longest page of the tabs shown
    wxNotebook* tabs_ = nullptr;
    wxStaticText* lines_[4] = {};
    wxTextCtrl* log_ = nullptr;
    wxButton* submit_ = nullptr;
    wxButton* clear_ = nullptr;
    wxButton* helpButton_ = nullptr;
    wxButton* listButton_ = nullptr;
    wxPanel* statusPanel_ = nullptr;
    CAnimationDlg* logo_ = nullptr;
    wxWindow* lists_[3] = {};
    wxListCtrl* lineItems_ = nullptr;
    wxListBox* helpList_ = nullptr;
    std::string shownLineItems_;
    // The page window of each tab and the model it shows.
    std::vector<std::pair<wxWindow*, CTransEntryDlg*>> pages_;
    std::unique_ptr<EditControls> edits_;
    std::pair<const void*, int> shownFocus_{nullptr, 0};
    std::pair<const void*, int> shownScroll_{nullptr, 0};
    int tipTab_ = -1;
};

}  // namespace station
