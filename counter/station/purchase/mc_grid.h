#pragma once
// The MasterCard purchase-card line-item grid and its dialog: one row per article, picked from
// the purchase database's inventory; OK writes the rows into the view's line-item list.
#include <functional>
#include <string>

#include "purchase/line_item_grid.h"

namespace station {

class CZOVgui32View;
class InventorySheet;

class CMCGridWnd : public CLineItemGridWnd {
  public:
    static std::string RegisterWndClass();
    static bool IsRegistered();

    explicit CMCGridWnd(CZOVgui32View* view);

    void InitializeGrid();
    void AppendLineRow();
    void ResetRows();
    bool ValidateCell(int row, int col);
    void OnCellChanged(int row, int col);
    void OnRowButton(int row, int col);
    // With the flag 0 the row is the last row.
    bool CheckRequiredCells(int row, bool useGivenRow);
    bool CheckAllRows();
    void SaveToList();
    void LoadFromList();

    int m_bColumnsStyled = 0;

  protected:
    bool OnValidateCell(int row, int col) override { return ValidateCell(row, col); }
    void OnModifyCell(int row, int col) override { OnCellChanged(row, col); }
    void OnPushButton(int row, int col) override { OnRowButton(row, col); }
};

class CMCLineItemDlg : public CLineItemDlg<CMCGridWnd> {
  public:
    static constexpr int kTemplate = 5036, kGrid = 6850, kClearAll = 6851, kInventoryControl = 6852,
                         kAddRow = 6853, kOk = 10028, kCancel = 10227;
    // No view: the application's active view.
    explicit CMCLineItemDlg(CZOVgui32View* view = nullptr);

    void OnInitDialog();
    void OnAddRow();
    void OnClearAll();
    // True when the dialog closes with OK.
    bool OnOK();
};

}  // namespace station
