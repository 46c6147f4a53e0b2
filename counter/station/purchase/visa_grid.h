#pragma once
// The Visa purchase-card line-item grid and its dialog: one line per item sold, picked from the
// purchase database's inventory; OK copies the lines, each with its total and tax, into the
// view's line-item list and sums the grand total.
#include <functional>
#include <string>

#include "purchase/line_item_grid.h"

namespace station {

class CZOVgui32View;
class InventorySheet;

class CVisaGridWnd : public CLineItemGridWnd {
  public:
    // Registers the grid's window class once; its name.
    static std::string RegisterWndClass();
    static bool IsRegistered();

    explicit CVisaGridWnd(CZOVgui32View* view);

    void InitGrid();
    void AddLineRow();
    void ClearAllRows();
    void LoadFromLineItemList();
    // With the flag 0 the line is the last line.
    bool ValidateRow(int line, bool useGivenLine);
    bool TransferLineItems();
    void CopyToLineItemList();
    void ComputeLineTotals(int line);
    void RecalcLidTotal(int line, int mode, const std::string& text);

    std::string m_strTaxAmount;
    std::string m_strGrandTotal, m_strLineTotal;
    int m_bColumnsFormatted = 0;
    int m_nLineCounter = 0;

  protected:
    bool OnValidateCell(int row, int col) override;
    void OnModifyCell(int row, int col) override;
    void OnPushButton(int row, int col) override;
};

// A number with exactly two decimals, taken to the nearest hundredth, without its sign.
std::string TwoDecimals(double value);

class CVisaLineItemDlg : public CLineItemDlg<CVisaGridWnd> {
  public:
    static constexpr int kTemplate = 5037, kGrid = 6870, kOk = 10029, kCancel = 10228,
                         kInventoryControl = 6872, kAddLine = 6873, kDeleteAll = 6871;
    // No view: the application's active view.
    explicit CVisaLineItemDlg(CZOVgui32View* view = nullptr);

    void OnInitDialog();
    void OnAddLine();
    void OnDeleteAll();
    // True when the dialog closes with OK.
    bool OnOK();
};

}  // namespace station
