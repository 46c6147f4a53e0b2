#pragma once
// The view's line-item list as the purchase-card detail dialogs fill it: one row of column texts
// per item (12 columns in the Visa layout, 7 in the MasterCard layout), its grand total and flags.
#include <string>
#include <vector>

namespace station {

struct LineItemList {
    std::vector<std::vector<std::string>> items;
    std::string grandTotal;
    // The item count when the entry dialog opened a line-item dialog.
    int countAtOpen = 0;
    // Set by the Visa grid once line items were entered; nothing clears it.
    bool entered = false;
    // The inventory pages changed a list the grids and pages read.
    bool purchaseListsChanged = false;
};

// The "P1" record line of one item of the MasterCard layout, ending in a line feed.
std::string McLineItemRecord(const std::vector<std::string>& item);

}  // namespace station
