#pragma once
// A report-mode list whose rows stay with their owner: the list asks for a cell's text only when
// it shows the cell, so a thousand rows cost no more than the ones on screen.
#include <wx/listctrl.h>

#include <functional>

namespace ui {

class ReportList : public wxListCtrl {
  public:
    using CellText = std::function<wxString(long row, long column)>;
    ReportList(wxWindow* parent, wxWindowID id, CellText text);

    // The owner's row count changed (or its cells did): everything is drawn again.
    void SetRows(long count);
    // The window that shows the rows below the header: it takes the mouse over the cells, in
    // the coordinates that HitTest takes.
    wxWindow* CellWindow();

  protected:
    wxString OnGetItemText(long item, long column) const override;

  private:
    CellText text_;
};

}  // namespace ui
