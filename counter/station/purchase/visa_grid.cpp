#include "purchase/visa_grid.h"

#include <cmath>
#include <cstdlib>

#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr const char* kDiscountAboveCost = "The discount cannot exceed the unit cost.";
// The list's lines: the ten columns before the button, then the line's total and its tax.
constexpr int kListColumns = 10;
constexpr std::size_t kListLine = 12, kListCellWidth = 99, kLookedUpWidth = 119;

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

const std::vector<GridColumn>& Columns() {
    using K = CellKind;
    using F = GridChoices;
    static const std::vector<GridColumn> columns = {
        {4, ""},
        {12, "Description", K::DropDownList, "", F::Descriptions, "", true},
        {11, "Product Code", K::DropDownList, "", F::ProductCodes, "", true},
        {8, "Qty", K::SpinEdit, "1.0000"},
        {9, "Unit of Measure", K::Static, "", F::Fixed, "", true},
        {7, "Unit Cost", K::Static, "0.0000", F::Fixed, "", true},
        {0, "", K::Static, "", F::Fixed, "Goods\nServices\n"},
        {6, "TAX Rate", K::DropDownList, "0.00", F::VatRates, "", true},
        {10, "Commodity Code", K::Static, "0000"},
        {8, "Discount Amount", K::Edit, "0.00"},
        {6, "LID Total", K::Static, "0.00", F::Fixed, "", true},
        {7, "Delete Row", K::PushButton, "<- Delete", F::Fixed, "", true},
    };
    return columns;
}

}  // namespace

std::string TwoDecimals(double value) {
    const long long cents = std::llabs(std::llround(value * 100.0));
    std::string text = std::to_string(cents / 100) + ".";
    const long long rest = cents % 100;
    return text + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string CVisaGridWnd::RegisterWndClass() { return RegisterGridClass("CVisaGridWnd"); }

bool CVisaGridWnd::IsRegistered() { return IsGridClassRegistered("CVisaGridWnd"); }

CVisaGridWnd::CVisaGridWnd(CZOVgui32View* view) : CLineItemGridWnd(view, Columns()) {
    RegisterWndClass();
}

void CVisaGridWnd::InitGrid() {
    if (m_pView && m_pView->LineItems()) m_pView->LineItems()->entered = true;
    m_bColumnsFormatted = 0;
    m_nLineCounter = 0;
    SetUpColumns(2 * fontHeight + 6);
    AddLineRow();
    if (m_pView && m_pView->LineItems() && m_pView->LineItems()->countAtOpen != 0)
        LoadFromLineItemList();
}

void CVisaGridWnd::AddLineRow() {
    ++m_nLineCounter;
    if (!m_bColumnsFormatted) {
        m_bColumnsFormatted = 1;
        StyleColumns(m_nLineCounter);
        return;
    }
    AppendRow();
}

void CVisaGridWnd::ClearAllRows() {
    RemoveRows(1, GetRowCount() < 1 ? 1 : GetRowCount());
    m_bColumnsFormatted = 0;
    m_nLineCounter = 0;
    InsertRows(1);
    AddLineRow();
}

bool CVisaGridWnd::ValidateRow(int line, bool useGivenLine) {
    if (!useGivenLine) line = GetRowCount();
    if (!RequireCells(line, {1, 2, 7})) return false;
    // A discount above the unit cost would make the line's total negative.
    if (Number(GetValue(line, 9)) > Number(GetValue(line, 5))) {
        SetCurrentCell(line, 9);
        StationMessageBox(kDiscountAboveCost);
        return false;
    }
    return true;
}

bool CVisaGridWnd::OnValidateCell(int row, int col) {
    const std::string text = GetEditText();
    if (col == 3 || col == 9) {
        const bool quantity = col == 3;
        switch (CheckNumberCell(row, col, quantity, quantity ? "1.0000" : "0.00")) {
            case NumberCell::Refused:
                return false;
            case NumberCell::Empty:
                RecalcLidTotal(row, 0, "");
                return true;
            case NumberCell::Taken:
                break;
        }
        if (!quantity && Number(text) > Number(GetValue(row, 5))) {
            ShowWarning(kDiscountAboveCost);
            return false;
        }
        RecalcLidTotal(row, quantity ? 2 : 1, text);
        return true;
    }
    if (text.empty()) {
        ShowWarning(kRequiredWarning);
        return false;
    }
    return true;
}

void CVisaGridWnd::OnModifyCell(int row, int col) {
    if (row < 1 || col < 1) return;
    if (col == 1 || col == 2) {
        if (FillFromInventory(row, col, kLookedUpWidth, {{4, 2}, {5, 4}, {6, 5}, {8, 6}}))
            RecalcLidTotal(row, 0, "");
    } else if (col == 9) {
        RecalcLidTotal(row, 0, "");
    }
}

void CVisaGridWnd::OnPushButton(int row, int col) {
    if (col != 11 || row < 1) return;
    if (GetRowCount() == 1) {
        RemoveRows(1, 1);
        InsertRows(1);
        SetRowHeight(1, fontHeight + 6);
    } else {
        RemoveRows(row, row);
    }
}

void CVisaGridWnd::RecalcLidTotal(int line, int mode, const std::string& text) {
    const double cost = Number(GetValue(line, 5));
    double quantity = Number(GetValue(line, 3));
    double discount = Number(GetValue(line, 9));
    if (mode == 2 && !text.empty()) quantity = Number(text);
    if (mode == 1 && !text.empty()) discount = Number(text);
    SetValue(line, 10, TwoDecimals(quantity * cost - discount * quantity));
}

void CVisaGridWnd::LoadFromLineItemList() {
    LoadRows(kListColumns, kListCellWidth, [this] { AddLineRow(); });
}

void CVisaGridWnd::CopyToLineItemList() { SaveRows(kListColumns, kListLine); }

void CVisaGridWnd::ComputeLineTotals(int line) {
    const double lid = Number(GetValue(line, 10));
    const double tax = lid * (Number(GetValue(line, 7)) / 100.0);
    m_strTaxAmount = TwoDecimals(tax);
    if (std::llround(std::fabs(tax) * 100.0) < 100) m_strTaxAmount = "0" + m_strTaxAmount;
    m_strLineTotal = TwoDecimals(lid + tax);
    if (m_pView && m_pView->LineItems() && m_pView->LineItems()->entered)
        m_strGrandTotal = TwoDecimals(Number(m_strGrandTotal) + Number(m_strLineTotal));
}

bool CVisaGridWnd::TransferLineItems() {
    m_strGrandTotal = "0";
    m_strLineTotal = "0";
    for (int line = 1; line <= GetRowCount(); ++line)
        if (!ValidateRow(line, true)) return false;
    CopyToLineItemList();
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    for (int line = 1; line <= GetRowCount(); ++line) {
        ComputeLineTotals(line);
        if (list && line <= static_cast<int>(list->rows.size())) {
            list->rows[static_cast<std::size_t>(line - 1)][10] = m_strLineTotal;
            list->rows[static_cast<std::size_t>(line - 1)][11] = m_strTaxAmount;
        }
    }
    return true;
}

CVisaLineItemDlg::CVisaLineItemDlg(CZOVgui32View* view) : CLineItemDlg(view) {}

void CVisaLineItemDlg::OnInitDialog() { grid.InitGrid(); }

void CVisaLineItemDlg::OnAddLine() {
    if (grid.ValidateRow(0, false)) grid.AddLineRow();
}

void CVisaLineItemDlg::OnDeleteAll() {
    if (ConfirmDeleteAll(m_pView)) grid.ClearAllRows();
}

bool CVisaLineItemDlg::OnOK() {
    if (grid.IsEmpty()) return true;
    if (!grid.TransferLineItems()) return false;
    if (m_pView && m_pView->LineItems()) m_pView->LineItems()->grandTotal = grid.m_strGrandTotal;
    return true;
}

}  // namespace station
