#pragma once
// The purchase-card detail's windows: the line-item grids under wxGrid, their dialogs and the
// "Inventory Control" sheet, each over its model.
#include <wx/dialog.h>
#include <wx/grid.h>

#include <functional>

class wxBookCtrlBase;

namespace station {

class CZOVgui32View;
class GridModel;
class InventorySheet;

// Registers the line-item grids' window classes (start-up).
void RegisterLineItemGrids();

// A wxGrid showing a grid model; every change goes through the model.
class LineItemGrid : public wxGrid {
  public:
    LineItemGrid(wxWindow* parent, int id, GridModel& model);
    // Rows added or removed in the model reach the window; all cells are drawn again.
    void Sync();
    // Stores and validates the cell being edited; false when the model refused it.
    bool StoreEditedCell();

  private:
    void OnChanging(wxGridEvent& event);
    void OnClick(wxGridEvent& event);
    GridModel& model_;
    bool refused_ = false;
};

// The line-item dialogs, run modally; true when they ended with OK. onShown, when given, runs
// once the dialog is up (with the dialog window).
bool RunVisaLineItemDlg(wxWindow* parent, CZOVgui32View* view,
                        const std::function<void(wxDialog&)>& onShown = {});
bool RunMCLineItemDlg(wxWindow* parent, CZOVgui32View* view,
                      const std::function<void(wxDialog&)>& onShown = {});
// The sheet over its pages; true when it ended with OK.
bool RunInventorySheet(wxWindow* parent, InventorySheet& sheet);
// The main menu's inventory command: the sheet reads every list from the database.
void RunInventoryControl(wxWindow* parent, CZOVgui32View& view);
// The page the inventory sheet adds last for a view, answering what the sheet's OK then runs to
// store it (nothing: no page). The program sets it; until then the sheet has no such page.
using InventoryPageHook =
    std::function<std::function<void()>(wxBookCtrlBase* book, CZOVgui32View& view)>;
void SetInventoryExtraPage(InventoryPageHook hook);

}  // namespace station
