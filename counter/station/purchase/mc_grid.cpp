#include "purchase/mc_grid.h"

#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "shell/station_view.h"

namespace station {
namespace {

// The list's seven columns take grid columns 1 to 7; the button column has no list column.
constexpr int kListColumns = 7;

const std::vector<GridColumn>& Columns() {
    using K = CellKind;
    using F = GridChoices;
    static const std::vector<GridColumn> columns = {
        {4, ""},
        {10, "Description", K::DropDownList, "", F::Descriptions},
        {11, "Product Code", K::DropDownList, "", F::ProductCodes},
        {7, "Quantity", K::SpinEdit, "1"},
        {13, "Unit of Measure", K::Static, "none"},
        {7, "Amount", K::Static, "0.00"},
        {6, "D/C", K::DropDownList, "Debit", F::Fixed, "Debit\nCredit\n"},
        {8, "Discount", K::Edit, "0.00"},
        {10, "Delete Row", K::PushButton, "<- Delete"},
    };
    return columns;
}

}  // namespace

std::string CMCGridWnd::RegisterWndClass() { return RegisterGridClass("CMCGridWnd"); }

bool CMCGridWnd::IsRegistered() { return IsGridClassRegistered("CMCGridWnd"); }

CMCGridWnd::CMCGridWnd(CZOVgui32View* view) : CLineItemGridWnd(view, Columns()) {
    RegisterWndClass();
}

void CMCGridWnd::InitializeGrid() {
    m_bColumnsStyled = 0;
    SetUpColumns(fontHeight + 6);
    AppendLineRow();
    if (m_pView && m_pView->LineItems() && m_pView->LineItems()->countAtOpen != 0) LoadFromList();
}

void CMCGridWnd::AppendLineRow() {
    if (m_bColumnsStyled) {
        AppendRow();
        return;
    }
    m_bColumnsStyled = 1;
    StyleColumns(1);
}

void CMCGridWnd::ResetRows() {
    RemoveRows(1, GetRowCount());
    m_bColumnsStyled = 0;
    InsertRows(1);
    AppendLineRow();
}

bool CMCGridWnd::ValidateCell(int row, int col) {
    const CellKind kind = GetStyle(row, col).kind;
    const bool numberCell =
        (col == 3 || col == 7) && (kind == CellKind::Edit || kind == CellKind::SpinEdit);
    if (!numberCell) {
        if (!GetEditText().empty()) return true;
        ShowWarning(kRequiredWarning);
        return false;
    }
    const bool quantity = col == 3;
    return CheckNumberCell(row, col, quantity, quantity ? "1" : "0.00") != NumberCell::Refused;
}

void CMCGridWnd::OnCellChanged(int row, int col) {
    // Looked-up values are kept whole up to the column width.
    FillFromInventory(row, col, kPurchaseColumnWidth, {{4, 2}, {5, 4}});
}

void CMCGridWnd::OnRowButton(int row, int col) {
    if (col != 8 || row < 1) return;
    if (GetRowCount() == 1 && row == 1) {
        AppendLineRow();
        RemoveRows(1, 1);
        return;
    }
    RemoveRows(row, row);
}

bool CMCGridWnd::CheckRequiredCells(int row, bool useGivenRow) {
    if (!useGivenRow) row = GetRowCount();
    return RequireCells(row, {1, 2, 7});
}

bool CMCGridWnd::CheckAllRows() {
    for (int row = 1; row <= GetRowCount(); ++row)
        if (!CheckRequiredCells(row, true)) return false;
    SaveToList();
    return true;
}

void CMCGridWnd::SaveToList() { SaveRows(kListColumns, kListColumns); }

void CMCGridWnd::LoadFromList() {
    LoadRows(kListColumns, kPurchaseColumnWidth, [this] { AppendLineRow(); });
}

CMCLineItemDlg::CMCLineItemDlg(CZOVgui32View* view) : CLineItemDlg(view) {}

void CMCLineItemDlg::OnInitDialog() { grid.InitializeGrid(); }

void CMCLineItemDlg::OnAddRow() {
    if (grid.CheckRequiredCells(0, false)) grid.AppendLineRow();
}

void CMCLineItemDlg::OnClearAll() {
    if (ConfirmDeleteAll(m_pView)) grid.ResetRows();
}

bool CMCLineItemDlg::OnOK() { return grid.IsEmpty() || grid.CheckAllRows(); }

}  // namespace station
