#include "purchase/visa_grid.h"

#include <cmath>
#include <cstdlib>

#include "purchase/inventory_sheet.h"
#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr int kColumns = 11;
constexpr const char* kQuantityWarning = "Please enter a positive number 1 or greater.";
constexpr const char* kDiscountWarning = "Please enter a positive number 0 or greater.";
constexpr const char* kRequiredWarning = "This field MUST contain data.";
constexpr const char* kDiscountAboveCost = "The discount cannot exceed the unit cost.";

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string Lines(const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& v : values) list += v + "\n";
    return list;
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

CVisaGridWnd::CVisaGridWnd(CZOVgui32View* view) : m_pView(view ? view : ActiveView()) {
    RegisterWndClass();
}

void CVisaGridWnd::InitGrid() {
    if (m_pView && m_pView->LineItems()) m_pView->LineItems()->entered = true;
    m_bColumnsFormatted = 0;
    m_nLineCounter = 0;
    SetRowCount(1);
    SetColCount(kColumns);
    LoadChoiceLists();
    SetRowHeight(0, 2 * fontHeight + 6);
    static const struct {
        int width;
        const char* header;
    } columns[] = {{4, ""},
                   {12, "Description"},
                   {11, "Product Code"},
                   {8, "Qty"},
                   {9, "Unit of Measure"},
                   {7, "Unit Cost"},
                   {0, ""},
                   {6, "TAX Rate"},
                   {10, "Commodity Code"},
                   {8, "Discount Amount"},
                   {6, "LID Total"},
                   {7, "Delete Row"}};
    for (int c = 0; c <= kColumns; ++c) {
        SetColWidth(c, columns[c].width);
        SetHeader(c, columns[c].header);
    }
    AddLineRow();
    if (m_pView && m_pView->LineItems() && m_pView->LineItems()->countAtOpen != 0)
        LoadFromLineItemList();
}

void CVisaGridWnd::LoadChoiceLists() {
    m_strUnitNames.clear(), m_strDescriptions.clear(), m_strProductCodes.clear();
    CPurchaseDatabase& db = m_pView && m_pView->PurchaseDatabase() ? *m_pView->PurchaseDatabase()
                                                                   : UnopenedPurchaseDatabase();
    m_nInventoryCount = ReadInventoryLists(db, m_strProductCodes, m_strDescriptions);
    m_nUnitCount = ReadUnitNames(db, m_strUnitNames);
}

void CVisaGridWnd::AddLineRow() {
    ++m_nLineCounter;
    if (!m_bColumnsFormatted) {
        m_bColumnsFormatted = 1;
        SetRowHeight(m_nLineCounter, fontHeight + 6);
        const std::string rates = m_pView ? Lines(m_pView->VatRates()) : std::string();
        const CellStyle styles[] = {{CellKind::DropDownList, "", m_strDescriptions, true},
                                    {CellKind::DropDownList, "", m_strProductCodes, true},
                                    {CellKind::SpinEdit, "1.0000", "", false},
                                    {CellKind::Static, "", "", true},
                                    {CellKind::Static, "0.0000", "", true},
                                    {CellKind::Static, "", "Goods\nServices\n", false},
                                    {CellKind::DropDownList, "0.00", rates, true},
                                    {CellKind::Static, "0000", "", false},
                                    {CellKind::Edit, "0.00", "", false},
                                    {CellKind::Static, "0.00", "", true},
                                    {CellKind::PushButton, "<- Delete", "", true}};
        for (int c = 1; c <= kColumns; ++c) SetColumnStyle(c, styles[c - 1]);
        return;
    }
    InsertRows(GetRowCount() + 1);
    SetRowHeight(GetRowCount(), fontHeight + 6);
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
        if (!DigitsAndPoints(text)) {
            ShowWarning(quantity ? kQuantityWarning : kDiscountWarning);
            SetValue(row, col, quantity ? "1.0000" : "0.00");
            return false;
        }
        if (text.empty()) {
            RecalcLidTotal(row, 0, "");
            return true;
        }
        const long whole = WholePart(text);
        if (whole < (quantity ? 1 : 0) || whole > 1000000) {
            ShowWarning(quantity ? kQuantityWarning : kDiscountWarning);
            if (quantity) SetValue(row, col, "1.0000");
            return false;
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
    const std::string value = GetValue(row, col);
    if ((col == 1 || col == 2) && !value.empty()) {
        CPurchaseDatabase* db = m_pView ? m_pView->PurchaseDatabase() : nullptr;
        std::string found;
        if (!db || !db->FindRecord(value, found, kInventoryRows, col == 2 ? 1 : 2)) return;
        auto field = [&](int i) { return GetRecordField(found, i).substr(0, 119); };
        if (col == 1)
            SetValue(row, 2, field(0));
        else
            SetValue(row, 1, field(1));
        SetValue(row, 4, field(2));
        SetValue(row, 5, field(4));
        SetValue(row, 6, field(5));
        SetValue(row, 8, field(6));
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
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    if (!list) return;
    for (std::size_t i = 0; i < list->rows.size(); ++i) {
        const auto& item = list->rows[i];
        for (int c = 0; c < 10; ++c)
            SetValue(static_cast<int>(i + 1), c + 1,
                     c < static_cast<int>(item.size())
                         ? item[static_cast<std::size_t>(c)].substr(0, 99)
                         : std::string());
        if (i + 1 < list->rows.size()) AddLineRow();
    }
}

void CVisaGridWnd::CopyToLineItemList() {
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    if (!list) return;
    list->rows.clear();
    for (int line = 1; line <= GetRowCount(); ++line) {
        std::vector<std::string> item(12);
        for (int c = 0; c < 10; ++c) item[static_cast<std::size_t>(c)] = GetValue(line, c + 1);
        list->rows.push_back(std::move(item));
    }
}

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

CVisaLineItemDlg::CVisaLineItemDlg(CZOVgui32View* view)
    : m_pView(view ? view : ActiveView()), grid(m_pView) {}

void CVisaLineItemDlg::OnInitDialog() { grid.InitGrid(); }

void CVisaLineItemDlg::OnAddLine() {
    if (grid.ValidateRow(0, false)) grid.AddLineRow();
}

void CVisaLineItemDlg::OnDeleteAll() {
    if (StationMessageBox(kDeleteAllQuestion, win32::kMbOkCancel) != win32::kIdOk) return;
    if (m_pView && m_pView->LineItems()) m_pView->LineItems()->rows.clear();
    grid.ClearAllRows();
}

void CVisaLineItemDlg::OnInventoryControl() {
    InventorySheet sheet(m_pView, grid.m_strProductCodes, grid.m_strDescriptions,
                         grid.m_strUnitNames, grid.m_nInventoryCount, grid.m_nUnitCount);
    if (runInventorySheet && runInventorySheet(sheet)) grid.LoadChoiceLists();
}

bool CVisaLineItemDlg::OnOK() {
    if (grid.GetRowCount() == 1 && grid.GetValue(1, 1).empty()) return true;
    if (!grid.TransferLineItems()) return false;
    if (m_pView && m_pView->LineItems()) m_pView->LineItems()->grandTotal = grid.m_strGrandTotal;
    return true;
}

}  // namespace station
