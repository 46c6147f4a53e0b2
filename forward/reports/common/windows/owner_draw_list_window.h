#pragma once
// The owner-draw list on a wx report-mode list: the model's columns and rows, each row painted
// by the model's plan over the whole row.
#include <wx/listctrl.h>

#include "common/owner_draw_list.h"

namespace fwd {

class OwnerDrawListWindow : public wxListCtrl {
  public:
    OwnerDrawListWindow(wxWindow* parent, int id, COwnerDrawListCtrl& model, const wxPoint& pos,
                        const wxSize& size);
    ~OwnerDrawListWindow() override;
    // Columns and rows shown anew from the model.
    void Refill();
    // The first selected row, -1 when none.
    int FirstSelected() const;

  private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    COwnerDrawListCtrl& model_;
    mutable wxItemAttr attr_;
};

}  // namespace fwd
