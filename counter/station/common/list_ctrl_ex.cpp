#include "common/list_ctrl_ex.h"

#include <algorithm>
#include <cctype>

#include "registry/registry.h"
#include "win32/text_format.h"

namespace station {

namespace {

// Case-blind order of two texts, as strcasecmp orders them.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

CListCtrlEx::Span CListCtrlEx::Store(std::string_view text) {
    const Span span{static_cast<std::uint32_t>(arena_.size()),
                    static_cast<std::uint32_t>(text.size())};
    arena_.append(text);
    return span;
}

void CListCtrlEx::Relayout(int insertedAt, int removedAt) {
    const std::size_t before =
        columns_.size() - (insertedAt >= 0 ? 1 : 0) + (removedAt >= 0 ? 1 : 0);
    std::vector<Span> cells;
    cells.reserve(rows_.size() * columns_.size());
    for (Row& r : rows_) {
        const std::size_t first = cells.size();
        for (std::size_t c = 0; c < before; ++c) {
            if (static_cast<int>(c) == insertedAt) cells.push_back({});
            if (static_cast<int>(c) != removedAt) cells.push_back(cells_[r.firstCell + c]);
        }
        if (insertedAt == static_cast<int>(before)) cells.push_back({});
        r.firstCell = first;
    }
    cells_ = std::move(cells);
}

int CListCtrlEx::InsertColumn(int index, const std::string& heading, int width) {
    index = std::clamp(index, 0, GetColumnCount());
    columns_.insert(columns_.begin() + index, Column{heading, width});
    if (!rows_.empty()) Relayout(index, -1);
    return index;
}

bool CListCtrlEx::DeleteColumn(int index) {
    if (!HasColumn(index)) return false;
    columns_.erase(columns_.begin() + index);
    if (!rows_.empty()) Relayout(-1, index);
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
    return InsertItem(index, std::vector<std::string>{text});
}

template <class Cells>
int CListCtrlEx::InsertCells(int index, const Cells& cells) {
    if (columns_.empty()) return -1;
    index = std::clamp(index, 0, GetItemCount());
    const std::size_t first = cells_.size();
    for (std::size_t c = 0; c < columns_.size(); ++c)
        cells_.push_back(c < cells.size() ? Store(cells[c]) : Span{});
    rows_.insert(rows_.begin() + index, Row{first, 0});
    Changed();
    return index;
}

int CListCtrlEx::InsertItem(int index, const std::vector<std::string>& cells) {
    return InsertCells(index, cells);
}

int CListCtrlEx::InsertItem(int index, const std::vector<std::string_view>& cells) {
    return InsertCells(index, cells);
}

bool CListCtrlEx::SetItemText(int item, int subItem, const std::string& text) {
    if (!IsItemIndex(item) || !HasColumn(subItem)) return false;
    cells_[rows_[static_cast<std::size_t>(item)].firstCell + static_cast<std::size_t>(subItem)] =
        Store(text);
    Changed();
    return true;
}

std::string_view CListCtrlEx::ItemText(int item, int subItem) const {
    if (!IsItemIndex(item) || !HasColumn(subItem)) return {};
    const Span s =
        cells_[rows_[static_cast<std::size_t>(item)].firstCell + static_cast<std::size_t>(subItem)];
    return std::string_view(arena_).substr(s.offset, s.length);
}

void CListCtrlEx::DeleteAllItems() {
    rows_.clear();
    cells_.clear();
    arena_.clear();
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
    if (!HasColumn(column)) return;
    const std::size_t c = static_cast<std::size_t>(column);
    const bool ascending = m_bAscending;
    auto text = [&](const Row& r) {
        const Span s = cells_[r.firstCell + c];
        return std::string_view(arena_).substr(s.offset, s.length);
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const int order = CompareNoCase(text(a), text(b));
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
