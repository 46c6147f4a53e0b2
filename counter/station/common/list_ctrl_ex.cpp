#include "common/list_ctrl_ex.h"

#include <strings.h>

#include <algorithm>

#include "registry/registry.h"
#include "win32/text_format.h"

namespace station {

int CListCtrlEx::InsertColumn(int index, const std::string& heading, int width) {
    index = std::clamp(index, 0, GetColumnCount());
    columns_.insert(columns_.begin() + index, Column{heading, width});
    for (Row& r : rows_)
        if (static_cast<int>(r.cells.size()) > index) r.cells.insert(r.cells.begin() + index, "");
    return index;
}

bool CListCtrlEx::DeleteColumn(int index) {
    if (!HasColumn(index)) return false;
    columns_.erase(columns_.begin() + index);
    for (Row& r : rows_)
        if (static_cast<int>(r.cells.size()) > index) r.cells.erase(r.cells.begin() + index);
    return true;
}

int CListCtrlEx::GetColumnWidth(int index) const {
    return HasColumn(index) ? columns_[static_cast<std::size_t>(index)].width : 0;
}

void CListCtrlEx::SetColumnWidth(int index, int width) {
    if (HasColumn(index)) columns_[static_cast<std::size_t>(index)].width = width;
}

const std::string& CListCtrlEx::GetColumnHeading(int index) const {
    static const std::string none;
    return HasColumn(index) ? columns_[static_cast<std::size_t>(index)].heading : none;
}

int CListCtrlEx::InsertItem(int index, const std::string& text) {
    if (columns_.empty()) return -1;
    index = std::clamp(index, 0, GetItemCount());
    Row row;
    row.cells.assign(columns_.size(), "");
    row.cells[0] = text;
    rows_.insert(rows_.begin() + index, std::move(row));
    Changed();
    return index;
}

bool CListCtrlEx::SetItemText(int item, int subItem, const std::string& text) {
    if (!IsItemIndex(item) || !HasColumn(subItem)) return false;
    rows_[static_cast<std::size_t>(item)].cells[static_cast<std::size_t>(subItem)] = text;
    Changed();
    return true;
}

std::string CListCtrlEx::GetItemText(int item, int subItem) const {
    if (!IsItemIndex(item) || !HasColumn(subItem)) return {};
    return rows_[static_cast<std::size_t>(item)].cells[static_cast<std::size_t>(subItem)];
}

void CListCtrlEx::DeleteAllItems() {
    rows_.clear();
    focused_ = -1;
    Changed();
}

void CListCtrlEx::SetItemData(int item, long data) {
    if (IsItemIndex(item)) rows_[static_cast<std::size_t>(item)].data = data;
}

long CListCtrlEx::GetItemData(int item) const {
    return IsItemIndex(item) ? rows_[static_cast<std::size_t>(item)].data : 0;
}

void CListCtrlEx::OnColumnClick(int column) {
    m_bAscending = column != m_nSortColumn ? true : !m_bAscending;
    m_nSortColumn = column;
    for (int i = 0; i < GetItemCount(); ++i) SetItemData(i, i);
    const std::size_t c = static_cast<std::size_t>(std::max(column, 0));
    const bool ascending = m_bAscending;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const char* ta = c < a.cells.size() ? a.cells[c].c_str() : "";
        const char* tb = c < b.cells.size() ? b.cells[c].c_str() : "";
        const int order = strcasecmp(ta, tb);
        return ascending ? order < 0 : order > 0;
    });
    Changed();
}

void CListCtrlEx::OnDestroy() {
    if (m_strRegistryKey.empty()) return;
    for (int i = 0; HasColumn(i); ++i)
        registry::write_integer(registry::Hive::CurrentUser, m_strRegistryKey,
                                win32::format_text("Column%d", {i}), GetColumnWidth(i));
}

std::string CListCtrlEx::FitText(const std::string& text, int cellWidth,
                                 const TextMeasure& measure) {
    constexpr int kMargin = 4;
    const int room = cellWidth - kMargin;
    if (text.empty() || measure(text) < room) return text;
    std::string cut = text;
    while (cut.size() > 1 && measure(cut + "...") > room) cut.pop_back();
    return cut + "...";
}

}  // namespace station
