#include "purchase/mc_grid.h"

#include "purchase/inventory_sheet.h"
#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "purchase/visa_grid.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr int kColumns = 8;

}  // namespace

std::string CMCGridWnd::RegisterWndClass() { return RegisterGridClass("CMCGridWnd"); }

bool CMCGridWnd::IsRegistered() { return IsGridClassRegistered("CMCGridWnd"); }

CMCGridWnd::CMCGridWnd(CZOVgui32View* view) : m_pView(view ? view : ActiveView()) {
    RegisterWndClass();
}

void CMCGridWnd::InitializeGrid() {
    m_bColumnsStyled = 0;
    SetRowCount(1);
    SetColCount(kColumns);
    LoadChoiceLists();
    SetRowHeight(0, fontHeight + 6);
    static const struct {
        int width;
        const char* header;
    } columns[] = {{4, ""},         {10, "Description"},     {11, "Product Code"},
                   {7, "Quantity"}, {13, "Unit of Measure"}, {7, "Amount"},
                   {6, "D/C"},      {8, "Discount"},         {10, "Delete Row"}};
    for (int c = 0; c <= kColumns; ++c) {
        SetColWidth(c, columns[c].width);
        SetHeader(c, columns[c].header);
    }
    AppendLineRow();
    if (m_pView && m_pView->LineItems() && m_pView->LineItems()->countAtOpen != 0) LoadFromList();
}

void CMCGridWnd::LoadChoiceLists() {
    m_strProductCodes.clear(), m_strDescriptions.clear(), m_strUnitNames.clear();
    CPurchaseDatabase& db = m_pView && m_pView->PurchaseDatabase() ? *m_pView->PurchaseDatabase()
                                                                   : UnopenedPurchaseDatabase();
    m_nInventoryCount = ReadInventoryLists(db, m_strProductCodes, m_strDescriptions);
    m_nUnitCount = ReadUnitNames(db, m_strUnitNames);
}

void CMCGridWnd::AppendLineRow() {
    if (m_bColumnsStyled) {
        InsertRows(GetRowCount() + 1);
        SetRowHeight(GetRowCount(), fontHeight + 6);
        return;
    }
    m_bColumnsStyled = 1;
    SetRowHeight(1, fontHeight + 6);
    const CellStyle styles[] = {{CellKind::DropDownList, "", m_strDescriptions, false},
                                {CellKind::DropDownList, "", m_strProductCodes, false},
                                {CellKind::SpinEdit, "1", "", false},
                                {CellKind::Static, "none", "", false},
                                {CellKind::Static, "0.00", "", false},
                                {CellKind::DropDownList, "Debit", "Debit\nCredit\n", false},
                                {CellKind::Edit, "0.00", "", false},
                                {CellKind::PushButton, "<- Delete", "", false}};
    for (int c = 1; c <= kColumns; ++c) SetColumnStyle(c, styles[c - 1]);
}

void CMCGridWnd::ResetRows() {
    RemoveRows(1, GetRowCount());
    m_bColumnsStyled = 0;
    InsertRows(1);
    AppendLineRow();
}

bool CMCGridWnd::ValidateCell(int row, int col) {
    const std::string text = GetEditText();
    const CellKind kind = GetStyle(row, col).kind;
    const bool numberCell =
        (col == 3 || col == 7) && (kind == CellKind::Edit || kind == CellKind::SpinEdit);
    if (!numberCell) {
        if (!text.empty()) return true;
        ShowWarning("This field MUST contain data.");
        return false;
    }
    const bool quantity = col == 3;
    const char* warning = quantity ? "Please enter a positive number 1 or greater."
                                   : "Please enter a positive number 0 or greater.";
    if (!DigitsAndPoints(text)) {
        ShowWarning(warning);
        SetValue(row, col, quantity ? "1" : "0.00");
        return false;
    }
    if (text.empty()) return true;
    const long whole = WholePart(text);
    if (whole < (quantity ? 1 : 0) || whole > 1000000) {
        ShowWarning(warning);
        if (quantity) SetValue(row, col, "1");
        return false;
    }
    return true;
}

void CMCGridWnd::OnCellChanged(int row, int col) {
    if (row < 1 || (col != 1 && col != 2)) return;
    const std::string value = GetValue(row, col);
    if (value.empty()) return;
    CPurchaseDatabase* db = m_pView ? m_pView->PurchaseDatabase() : nullptr;
    std::string found;
    if (!db || !db->FindRecord(value, found, kInventoryRows, col == 2 ? 1 : 2)) return;
    // Looked-up values are kept whole up to the column width.
    auto field = [&](int i) { return GetRecordField(found, i).substr(0, kPurchaseColumnWidth); };
    if (col == 1)
        SetValue(row, 2, field(0));
    else
        SetValue(row, 1, field(1));
    SetValue(row, 4, field(2));
    SetValue(row, 5, field(4));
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

void CMCGridWnd::SaveToList() {
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    if (!list) return;
    list->rows.clear();
    // The list's seven columns take grid columns 1 to 7; the button column has no list column.
    for (int row = 1; row <= GetRowCount(); ++row) {
        std::vector<std::string> item;
        for (int col = 1; col <= 7; ++col) item.push_back(GetValue(row, col));
        list->rows.push_back(std::move(item));
    }
}

void CMCGridWnd::LoadFromList() {
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    if (!list) return;
    for (std::size_t i = 0; i < list->rows.size(); ++i) {
        const auto& item = list->rows[i];
        for (std::size_t c = 0; c < 7; ++c)
            SetValue(static_cast<int>(i + 1), static_cast<int>(c + 1),
                     c < item.size() ? item[c].substr(0, kPurchaseColumnWidth) : std::string());
        if (i + 1 < list->rows.size()) AppendLineRow();
    }
}

CMCLineItemDlg::CMCLineItemDlg(CZOVgui32View* view)
    : m_pView(view ? view : ActiveView()), grid(m_pView) {}

void CMCLineItemDlg::OnInitDialog() { grid.InitializeGrid(); }

void CMCLineItemDlg::OnAddRow() {
    if (grid.CheckRequiredCells(0, false)) grid.AppendLineRow();
}

void CMCLineItemDlg::OnClearAll() {
    if (StationMessageBox(kDeleteAllQuestion, win32::kMbOkCancel) != win32::kIdOk) return;
    if (m_pView && m_pView->LineItems()) m_pView->LineItems()->rows.clear();
    grid.ResetRows();
}

void CMCLineItemDlg::OnInventoryControl() {
    InventorySheet sheet(m_pView, grid.m_strProductCodes, grid.m_strDescriptions,
                         grid.m_strUnitNames, grid.m_nInventoryCount, grid.m_nUnitCount);
    if (runInventorySheet && runInventorySheet(sheet)) grid.LoadChoiceLists();
}

bool CMCLineItemDlg::OnOK() {
    if (grid.GetRowCount() == 1 && grid.GetValue(1, 1).empty()) return true;
    return grid.CheckAllRows();
}

}  // namespace station
