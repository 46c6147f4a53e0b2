#pragma once
// The wx sides of the administrator's small controls: the digit filter of an edit, the check
// list, and a page's report list on the line's owner-draw list.
#include <wx/listctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/owner_draw_list.h"
#include "common/windows/owner_draw_list_window.h"
#include "desk_controls.h"

class wxTextCtrl;

namespace fwd {

// Typing into the edit lets only what CDigitEdit accepts through.
void DigitsOnly(wxTextCtrl* edit);

// A one-column report list whose rows carry the model's check mark as their image; a click on
// the mark, a double click on the text or the space bar toggles it. The last column fills the
// list, less the scroll bar's room when not every row fits.
class CheckListWindow : public wxListCtrl {
  public:
    CheckListWindow(wxWindow* parent, int id, const std::string& heading);
    CCheckListCtrl& Model() { return model_; }
    // The model's rows shown anew.
    void Refill();
    void Refit();
    // The row toggled by the administrator.
    std::function<void(int row)> toggled;

  private:
    void Toggle(int row);
    void ShowRow(int row);
    CCheckListCtrl model_;
};

// The owner-draw list owning its model, its last column refitted as the list is sized.
struct OwnedListModel {
    COwnerDrawListCtrl rows;
};
class ReportListWindow : private OwnedListModel, public OwnerDrawListWindow {
  public:
    struct Column {
        const char* heading;
        int format;  // kLvcfmtLeft or kLvcfmtCenter
        int width;   // -1: a share of the list's width
    };
    ReportListWindow(wxWindow* parent, int id, const std::vector<Column>& columns);
    COwnerDrawListCtrl& Model() { return rows; }
    // The rows' cells shown, when they differ from those shown.
    void ShowRows(const std::vector<std::vector<std::string>>& cells);
    void SelectRow(int row);
};

}  // namespace fwd
