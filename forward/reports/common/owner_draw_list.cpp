#include "common/owner_draw_list.h"

namespace fwd {

void COwnerDrawListCtrl::AddColumn(const std::string& heading, int format, int width) {
    if (width == -1) {
        const int share = m_nWindowWidth / (m_nColumnCount + 1);
        for (Column& column : columns_) column.width = share & 0xFFFF;
        width = share - 4;
    }
    columns_.push_back({heading, format, width});
    ++m_nColumnCount;
    for (Row& row : rows_) row.cells.resize(columns_.size());
    Changed();
}

void COwnerDrawListCtrl::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= m_nColumnCount) return;
    columns_[static_cast<std::size_t>(index)].width = width;
    Changed();
}

void COwnerDrawListCtrl::FitLastColumn() {
    if (m_nColumnCount < 1) return;
    int others = 0;
    for (int i = 0; i + 1 < m_nColumnCount; ++i) others += GetColumnWidth(i);
    if (others < m_nWindowWidth) SetColumnWidth(m_nColumnCount - 1, m_nWindowWidth - others - 4);
}

int COwnerDrawListCtrl::OnDrawItem(int controlId, const DrawItemStruct& item) {
    (void)controlId;
    if (item.CtlType != kOdtListView) return 0;
    if (item.itemAction == kOdaDrawEntire || item.itemAction == kOdaSelect ||
        item.itemAction == kOdaFocus) {
        const RowPaintPlan plan = PlanRow(item);
        if (painter) painter(plan);
    }
    return static_cast<int>(item.itemAction);
}

RowPaintPlan COwnerDrawListCtrl::PlanRow(const DrawItemStruct& item) const {
    RowPaintPlan plan;
    if (item.itemState & kOdsSelected) {
        plan.text = SysColor::HighlightText;
        plan.background = SysColor::Highlight;
    }
    ui::Rect cell{item.rcItem.left, item.rcItem.top, item.rcItem.left, item.rcItem.bottom};
    for (int i = 0; i < m_nColumnCount; ++i) {
        cell.left = cell.right;
        cell.right = cell.left + GetColumnWidth(i);
        plan.cells.push_back({GetItemText(item.itemID, i), cell, cell.left + 2, cell.top + 1});
    }
    if (item.itemState & kOdsFocus) {
        plan.focusRect = true;
        plan.focus = item.rcItem;
    }
    return plan;
}

int COwnerDrawListCtrl::InsertItem(int index, const std::string& text) {
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    Row row;
    row.cells.resize(columns_.empty() ? 1 : columns_.size());
    row.cells[0] = text;
    rows_.insert(rows_.begin() + index, std::move(row));
    Changed();
    return index;
}

bool COwnerDrawListCtrl::SetItemText(int item, int subItem, const std::string& text) {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return false;
    auto& cells = rows_[static_cast<std::size_t>(item)].cells;
    if (static_cast<std::size_t>(subItem) >= cells.size()) return false;
    cells[static_cast<std::size_t>(subItem)] = text;
    Changed();
    return true;
}

std::string COwnerDrawListCtrl::GetItemText(int item, int subItem) const {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return {};
    const auto& cells = rows_[static_cast<std::size_t>(item)].cells;
    return static_cast<std::size_t>(subItem) < cells.size()
               ? cells[static_cast<std::size_t>(subItem)]
               : std::string();
}

bool COwnerDrawListCtrl::DeleteItem(int item) {
    if (item < 0 || item >= GetItemCount()) return false;
    rows_.erase(rows_.begin() + item);
    Changed();
    return true;
}

bool COwnerDrawListCtrl::SetItemData(int item, long data) {
    if (item < 0 || item >= GetItemCount()) return false;
    rows_[static_cast<std::size_t>(item)].data = data;
    return true;
}

long COwnerDrawListCtrl::GetItemData(int item) const {
    return item >= 0 && item < GetItemCount() ? rows_[static_cast<std::size_t>(item)].data : 0;
}

void COwnerDrawListCtrl::DeleteAllItems() {
    rows_.clear();
    Changed();
}

void COwnerDrawListCtrl::SetItemSelected(int item, bool selected) {
    if (item < 0 || item >= GetItemCount()) return;
    rows_[static_cast<std::size_t>(item)].selected = selected;
}

bool COwnerDrawListCtrl::IsItemSelected(int item) const {
    return item >= 0 && item < GetItemCount() && rows_[static_cast<std::size_t>(item)].selected;
}

int COwnerDrawListCtrl::GetFirstSelected() const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (rows_[static_cast<std::size_t>(i)].selected) return i;
    return -1;
}

}  // namespace fwd
