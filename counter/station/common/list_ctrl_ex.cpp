#include "common/list_ctrl_ex.h"

#include <algorithm>
#include <cctype>
#include <cstring>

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

template <class Cells>
std::size_t CListCtrlEx::AppendRow(std::string& arena, const Cells& cells,
                                   std::size_t count) const {
    const std::size_t offset = arena.size();
    const std::size_t given = std::min(count, cells.size());
    std::size_t total = count * sizeof(std::uint32_t);
    for (std::size_t c = 0; c < given; ++c) total += std::string_view(cells[c]).size();
    arena.resize(offset + total);
    char* lengths = arena.data() + offset;
    char* text = lengths + count * sizeof(std::uint32_t);
    for (std::size_t c = 0; c < count; ++c) {
        const std::string_view cell = c < given ? std::string_view(cells[c]) : std::string_view();
        const auto length = static_cast<std::uint32_t>(cell.size());
        std::memcpy(lengths + c * sizeof length, &length, sizeof length);
        if (length) std::memcpy(text, cell.data(), length);
        text += length;
    }
    return offset;
}

std::string_view CListCtrlEx::CellOf(const Row& row, std::size_t column) const {
    const char* lengths = arena_.data() + row.offset;
    std::size_t text = row.offset + columns_.size() * sizeof(std::uint32_t);
    std::uint32_t length = 0;
    for (std::size_t c = 0;; ++c) {
        std::memcpy(&length, lengths + c * sizeof length, sizeof length);
        if (c == column) break;
        text += length;
    }
    return std::string_view(arena_).substr(text, length);
}

void CListCtrlEx::Relayout(int insertedAt, int removedAt) {
    const std::size_t before =
        columns_.size() - (insertedAt >= 0 ? 1 : 0) + (removedAt >= 0 ? 1 : 0);
    // The old rows are read with the old column count.
    std::vector<Column> now = std::move(columns_);
    columns_.assign(before, Column{});
    std::string arena;
    std::vector<std::string_view> cells;
    for (Row& r : rows_) {
        cells.clear();
        for (std::size_t c = 0; c < before; ++c) {
            if (static_cast<int>(c) == insertedAt) cells.emplace_back();
            if (static_cast<int>(c) != removedAt) cells.push_back(CellOf(r, c));
        }
        if (insertedAt == static_cast<int>(before)) cells.emplace_back();
        r.offset = AppendRow(arena, cells, now.size());
    }
    columns_ = std::move(now);
    arena_ = std::move(arena);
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
    const std::size_t offset = AppendRow(arena_, cells, columns_.size());
    rows_.insert(rows_.begin() + index, Row{offset, 0});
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
    // The row is written again at the arena's end (its old texts are copied out first).
    Row& row = rows_[static_cast<std::size_t>(item)];
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < columns_.size(); ++c) cells.emplace_back(CellOf(row, c));
    cells[static_cast<std::size_t>(subItem)] = text;
    row.offset = AppendRow(arena_, cells, columns_.size());
    Changed();
    return true;
}

std::string_view CListCtrlEx::ItemText(int item, int subItem) const {
    if (!IsItemIndex(item) || !HasColumn(subItem)) return {};
    return CellOf(rows_[static_cast<std::size_t>(item)], static_cast<std::size_t>(subItem));
}

void CListCtrlEx::DeleteAllItems() {
    rows_.clear();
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
    auto text = [&](const Row& r) { return CellOf(r, c); };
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
