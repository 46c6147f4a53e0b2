#pragma once
// What the purchase-card line-item grids share: their columns as a table (width, header and the
// style every line takes), the inventory's choice lists, the look-up of an article by its
// description or product code, the number cells and the copy to and from the view's line-item
// list. Each card's grid keeps its own rules for the lines.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "purchase/grid_model.h"

namespace station {

class CZOVgui32View;
class InventorySheet;

// Where a column's choice list comes from: its own text, or a list the grid reads.
enum class GridChoices { Fixed, Descriptions, ProductCodes, VatRates };

// One column of a grid: column 0 is the row-number column, whose style is not used.
struct GridColumn {
    int width = 0;
    const char* header = "";
    CellKind kind = CellKind::Static;
    const char* value = "";
    GridChoices from = GridChoices::Fixed;
    const char* choices = "";
    bool leftAligned = false;
};

inline constexpr const char* kQuantityWarning = "Please enter a positive number 1 or greater.";
inline constexpr const char* kDiscountWarning = "Please enter a positive number 0 or greater.";
inline constexpr const char* kRequiredWarning = "This field MUST contain data.";

class CLineItemGridWnd : public GridModel {
  public:
    // The inventory's lists, read again after the inventory sheet changed them.
    void LoadChoiceLists();
    // No line but an empty first one.
    bool IsEmpty() const { return GetRowCount() == 1 && GetValue(1, 1).empty(); }

    int m_nInventoryCount = 0, m_nUnitCount = 0;
    std::string m_strProductCodes, m_strDescriptions, m_strUnitNames;
    CZOVgui32View* m_pView;

  protected:
    // columns: the table, column 0 first; it outlives the grid. No view: the active view.
    CLineItemGridWnd(CZOVgui32View* view, const std::vector<GridColumn>& columns);

    // One line, the choice lists read, the header row headerHeight high and each column's
    // width and header.
    void SetUpColumns(int headerHeight);
    // The line's height and each column's style from the table.
    void StyleColumns(int row);
    // A line after the last.
    void AppendRow();
    // The article whose description (column 1) or product code (column 2) the line now holds,
    // from the inventory: the other of the two, then each (column, record field) of targets,
    // cut to width. False when the cell is none of the two, empty, or no article has it.
    bool FillFromInventory(int row, int col, std::size_t width,
                           std::initializer_list<std::pair<int, int>> targets);

    // A quantity (at least 1) or a discount (at least 0), below a million, in digits and points.
    // A text of other characters is refused and the cell reset to reset; a quantity out of range
    // is refused and reset too, a discount out of range kept.
    enum class NumberCell { Taken, Empty, Refused };
    NumberCell CheckNumberCell(int row, int col, bool quantity, const std::string& reset);

    // The view's line-item list: the first columns of each line into it (a list line of size
    // entries), or its lines into the grid, cut to width; addLine adds each line after the first.
    void SaveRows(int columns, std::size_t size);
    void LoadRows(int columns, std::size_t width, const std::function<void()>& addLine);

  private:
    const std::vector<GridColumn>& columns_;
};

// The inventory sheet on the grid's lists, run by run; when it ends with OK the grid reads them
// again.
void RunInventoryForGrid(CLineItemGridWnd& grid, const std::function<bool(InventorySheet&)>& run);

// A line-item dialog on its grid.
template <class Grid>
class CLineItemDlg {
  public:
    void OnInventoryControl() { RunInventoryForGrid(grid, runInventorySheet); }

    CZOVgui32View* m_pView;
    Grid grid;
    // Runs the sheet modally; true when it ended with OK.
    std::function<bool(InventorySheet&)> runInventorySheet;

  protected:
    // No view: the application's active view.
    explicit CLineItemDlg(CZOVgui32View* view)
        : m_pView(view ? view : ActiveView()), grid(m_pView) {}
};
// The clerk's confirmation of deleting every line item; with it the view's list is emptied.
bool ConfirmDeleteAll(CZOVgui32View* view);

}  // namespace station
