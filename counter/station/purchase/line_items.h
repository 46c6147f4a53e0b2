#pragma once
// The view's line-item list (control 6414) as the purchase-card detail dialogs fill it and the
// form sends it: its columns' titles and widths, one row of column texts per item (12 columns in
// the Visa layout, 7 in the MasterCard layout), its grand total and flags.
#include <cstddef>
#include <string>
#include <vector>

namespace station {

struct LineItemList {
    std::vector<std::string> titles;
    std::vector<int> widths;
    std::vector<std::vector<std::string>> rows;
    int width = 740;
    bool visible = false, enabled = false;
    std::string grandTotal;
    // The item count when the entry dialog opened a line-item dialog.
    int countAtOpen = 0;
    // Set by the Visa grid once line items were entered; nothing clears it.
    bool entered = false;
    // The inventory pages changed a list the grids and pages read.
    bool purchaseListsChanged = false;
    // The layout in force, told by column 4's title (the Visa unit cost's).
    bool Visa() const;
    std::string Cell(std::size_t row, std::size_t column) const;
};

// Where each field of an item's record line (positions 1 on) comes from: the list column, the
// field's width and whether a quantity or cost is written with four decimals.
struct LineItemColumn {
    int column;
    std::size_t width;
    bool fourDecimals;
};
const std::vector<LineItemColumn>& LineItemRecordColumns(bool visa);

// The record line of one item's cells ("P0" in the Visa layout, "P1" in the MasterCard layout),
// ending in a line feed.
std::string LineItemRecord(const std::vector<std::string>& cells, bool visa);

}  // namespace station
