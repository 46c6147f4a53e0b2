#include "purchase/line_item_grid.h"

#include "purchase/inventory_sheet.h"
#include "purchase/line_items.h"
#include "purchase/purchase_database.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr const char* kDeleteAllQuestion =
    "Do you really want to DELETE ALL items in the grid and the main screen listbox?";

std::string Lines(const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& v : values) list += v + "\n";
    return list;
}

}  // namespace

CLineItemGridWnd::CLineItemGridWnd(CZOVgui32View* view, const std::vector<GridColumn>& columns)
    : m_pView(view ? view : ActiveView()), columns_(columns) {}

void CLineItemGridWnd::LoadChoiceLists() {
    m_strProductCodes.clear(), m_strDescriptions.clear(), m_strUnitNames.clear();
    CPurchaseDatabase& db = m_pView && m_pView->PurchaseDatabase() ? *m_pView->PurchaseDatabase()
                                                                   : UnopenedPurchaseDatabase();
    m_nInventoryCount = ReadInventoryLists(db, m_strProductCodes, m_strDescriptions);
    m_nUnitCount = ReadUnitNames(db, m_strUnitNames);
}

void CLineItemGridWnd::SetUpColumns(int headerHeight) {
    SetRowCount(1);
    SetColCount(static_cast<int>(columns_.size()) - 1);
    LoadChoiceLists();
    SetRowHeight(0, headerHeight);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        SetColWidth(static_cast<int>(c), columns_[c].width);
        SetHeader(static_cast<int>(c), columns_[c].header);
    }
}

void CLineItemGridWnd::StyleColumns(int row) {
    SetRowHeight(row, fontHeight + 6);
    for (std::size_t c = 1; c < columns_.size(); ++c) {
        const GridColumn& column = columns_[c];
        std::string choices = column.choices;
        if (column.from == GridChoices::Descriptions) choices = m_strDescriptions;
        if (column.from == GridChoices::ProductCodes) choices = m_strProductCodes;
        if (column.from == GridChoices::VatRates)
            choices = m_pView ? Lines(m_pView->VatRates()) : std::string();
        SetColumnStyle(static_cast<int>(c),
                       {column.kind, column.value, std::move(choices), column.leftAligned});
    }
}

void CLineItemGridWnd::AppendRow() {
    InsertRows(GetRowCount() + 1);
    SetRowHeight(GetRowCount(), fontHeight + 6);
}

bool CLineItemGridWnd::FillFromInventory(int row, int col, std::size_t width,
                                         std::initializer_list<std::pair<int, int>> targets) {
    if (row < 1 || (col != 1 && col != 2)) return false;
    const std::string value = GetValue(row, col);
    if (value.empty()) return false;
    CPurchaseDatabase* db = m_pView ? m_pView->PurchaseDatabase() : nullptr;
    std::string found;
    if (!db || !db->FindRecord(value, found, kInventoryRows, col == 2 ? 1 : 2)) return false;
    auto field = [&](int i) { return GetRecordField(found, i).substr(0, width); };
    if (col == 1)
        SetValue(row, 2, field(0));
    else
        SetValue(row, 1, field(1));
    for (const auto& [target, index] : targets) SetValue(row, target, field(index));
    return true;
}

CLineItemGridWnd::NumberCell CLineItemGridWnd::CheckNumberCell(int row, int col, bool quantity,
                                                               const std::string& reset) {
    const std::string text = GetEditText();
    const char* warning = quantity ? kQuantityWarning : kDiscountWarning;
    if (!DigitsAndPoints(text)) {
        ShowWarning(warning);
        SetValue(row, col, reset);
        return NumberCell::Refused;
    }
    if (text.empty()) return NumberCell::Empty;
    const long whole = WholePart(text);
    if (whole < (quantity ? 1 : 0) || whole > 1000000) {
        ShowWarning(warning);
        if (quantity) SetValue(row, col, reset);
        return NumberCell::Refused;
    }
    return NumberCell::Taken;
}

void CLineItemGridWnd::SaveRows(int columns, std::size_t size) {
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    if (!list) return;
    list->rows.clear();
    for (int row = 1; row <= GetRowCount(); ++row) {
        std::vector<std::string> item(size);
        for (int c = 0; c < columns; ++c) item[static_cast<std::size_t>(c)] = GetValue(row, c + 1);
        list->rows.push_back(std::move(item));
    }
}

void CLineItemGridWnd::LoadRows(int columns, std::size_t width,
                                const std::function<void()>& addLine) {
    LineItemList* list = m_pView ? m_pView->LineItems() : nullptr;
    if (!list) return;
    for (std::size_t i = 0; i < list->rows.size(); ++i) {
        const auto& item = list->rows[i];
        for (int c = 0; c < columns; ++c)
            SetValue(static_cast<int>(i + 1), c + 1,
                     static_cast<std::size_t>(c) < item.size()
                         ? item[static_cast<std::size_t>(c)].substr(0, width)
                         : std::string());
        if (i + 1 < list->rows.size()) addLine();
    }
}

void RunInventoryForGrid(CLineItemGridWnd& grid, const std::function<bool(InventorySheet&)>& run) {
    InventorySheet sheet(grid.m_pView, grid.m_strProductCodes, grid.m_strDescriptions,
                         grid.m_strUnitNames, grid.m_nInventoryCount, grid.m_nUnitCount);
    if (run && run(sheet)) grid.LoadChoiceLists();
}

bool ConfirmDeleteAll(CZOVgui32View* view) {
    if (StationMessageBox(kDeleteAllQuestion, win32::kMbOkCancel) != win32::kIdOk) return false;
    if (view && view->LineItems()) view->LineItems()->rows.clear();
    return true;
}

}  // namespace station
