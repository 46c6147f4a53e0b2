#pragma once
// A transaction list on the screen: a virtual report list that shows the rows of its
// toolkit-free list, sorts on header clicks, ends long cells in "..." and saves its widths.
#include <wx/listctrl.h>

#include "common/trans_list.h"

namespace station {

class TransListWindow : public wxListCtrl {
  public:
    TransListWindow(wxWindow* parent, CTransListCtrl& list);
    ~TransListWindow() override;
    // Takes the list's columns and rows again.
    void Reload();

  private:
    wxString OnGetItemText(long item, long column) const override;
    void OnColumnClick(wxListEvent& event);
    void OnActivated(wxListEvent& event);

    // The list's rows changed: one update once the events in hand are done.
    void Update();
    CTransListCtrl& list_;
    bool updatePending_ = false;
};

}  // namespace station
