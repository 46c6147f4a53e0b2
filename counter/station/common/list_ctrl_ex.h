#pragma once
// The station's report-style list: sorts by a column when its header is clicked, ends a text
// that does not fit its cell in "...", and keeps its column widths in the registry.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_time_controls.h"

namespace station {

// The width of a text in pixels, as the list's font draws it.
using TextMeasure = std::function<int(const std::string&)>;

class CListCtrlEx {
  public:
    virtual ~CListCtrlEx() = default;

    int InsertColumn(int index, const std::string& heading, int width);
    bool DeleteColumn(int index);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);
    const std::string& GetColumnHeading(int index) const;
    bool HasColumn(int index) const { return index >= 0 && index < GetColumnCount(); }

    // -1 when the insertion fails.
    int InsertItem(int index, const std::string& text);
    // A whole row at once (cells past the last column are dropped, missing ones empty).
    int InsertItem(int index, const std::vector<std::string>& cells);
    int InsertItem(int index, const std::vector<std::string_view>& cells);
    bool SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const {
        return std::string(ItemText(item, subItem));
    }
    // The same without a copy; valid until the rows change.
    std::string_view ItemText(int item, int subItem) const;
    void DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    bool IsItemIndex(int index) const { return index >= 0 && index < GetItemCount(); }
    void SetItemData(int item, long data);
    long GetItemData(int item) const;
    void SetFocusedItem(int item) { focused_ = item; }
    int GetFocusedItem() const { return IsItemIndex(focused_) ? focused_ : -1; }

    // A click on a header: ascending unless the same column was the last sorted.
    void OnColumnClick(int column);
    // The window is being destroyed: the widths go to the registry when a key is set.
    void OnDestroy();
    // The text a cell of that width shows: cut, keeping at least one character, to fit with
    // "..." within the cell less 4 pixels.
    static std::string FitText(const std::string& text, int cellWidth, const TextMeasure& measure);

    int m_nReserved1 = 0, m_nReserved2 = 0;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
    std::string m_strRegistryKey;  // under the current user's hive
    bool m_bHorizontalLines = false, m_bVerticalLines = false;
    TextMeasure m_measure = [](const std::string& t) { return static_cast<int>(t.size()) * 7; };
    // Told when the rows change (the window redraws).
    std::function<void()> onChanged;
    // Counts the changes of the rows, for a window that shows them when it is asked to.
    unsigned Revision() const { return revision_; }

  private:
    struct Column {
        std::string heading;
        int width;
    };
    // Rows live in one text arena: each row is the lengths of its cells (four bytes each, one
    // per column) followed by their texts.
    struct Row {
        std::size_t offset;
        long data;
    };
    template <class Cells>
    int InsertCells(int index, const Cells& cells);
    template <class Cells>
    std::size_t AppendRow(std::string& arena, const Cells& cells, std::size_t count) const;
    std::string_view CellOf(const Row& row, std::size_t column) const;
    // Lays the rows out again for another column count.
    void Relayout(int insertedAt, int removedAt);
    void Changed() {
        ++revision_;
        if (onChanged) onChanged();
    }
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    std::string arena_;
    int focused_ = -1;
    unsigned revision_ = 0;
};

// The list as a run-time control: keys and commands go to the page's accelerator object.
class CAccelListCtrl : public CListCtrlEx, public CRunTimeControl {
  public:
    CAccelListCtrl() : CRunTimeControl(kClassListView) {}
};

}  // namespace station
