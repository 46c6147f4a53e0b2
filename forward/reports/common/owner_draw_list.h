#pragma once
// The line's report-style list whose rows are painted by the list itself, so that a selected row
// is highlighted across all its columns, and which can give new columns equal shares of its
// width. The model keeps columns and rows and plans each row's paint; a window draws the plan.
#include <functional>
#include <string>
#include <vector>

#include "ui/window_model.h"

namespace fwd {

// The draw-item request a dialog forwards for its owner-drawn controls.
inline constexpr unsigned kOdtListView = 102;
inline constexpr unsigned kOdaDrawEntire = 1, kOdaSelect = 2, kOdaFocus = 4;
inline constexpr unsigned kOdsSelected = 0x1, kOdsFocus = 0x10;
inline constexpr int kLvcfmtLeft = 0, kLvcfmtCenter = 2;

struct DrawItemStruct {
    unsigned CtlType = kOdtListView;
    unsigned CtlID = 0;
    int itemID = 0;
    unsigned itemAction = kOdaDrawEntire;
    unsigned itemState = 0;
    ui::Rect rcItem;
};

enum class SysColor { WindowText, Window, HighlightText, Highlight };

struct CellPaint {
    std::string text;
    ui::Rect clip;  // filled with the background, the text clipped to it
    int x = 0, y = 0;
};

struct RowPaintPlan {
    SysColor text = SysColor::WindowText, background = SysColor::Window;
    std::vector<CellPaint> cells;
    bool focusRect = false;
    ui::Rect focus;
};

class COwnerDrawListCtrl {
  public:
    struct Column {
        std::string heading;
        int format = kLvcfmtLeft;
        int width = 0;
    };

    // Width -1 shares the control's width: every column so far gets width / (count + 1), the
    // new one that less 4 pixels.
    void AddColumn(const std::string& heading, int format, int width);
    int GetColumnCount() const { return m_nColumnCount; }
    const Column& GetColumn(int index) const {
        return columns_.at(static_cast<std::size_t>(index));
    }
    int GetColumnWidth(int index) const { return GetColumn(index).width; }
    // The user dragged a header divider.
    void SetColumnWidth(int index, int width);
    // Widens the last column to end 4 pixels short of the window's width, when the others leave
    // room.
    void FitLastColumn();

    // The draw-item request of the parent: only list views are drawn (the result is the action
    // then, 0 otherwise, leaving the request to the parent).
    int OnDrawItem(int controlId, const DrawItemStruct& item);
    RowPaintPlan PlanRow(const DrawItemStruct& item) const;

    int InsertItem(int index, const std::string& text);
    bool SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    bool DeleteItem(int item);
    void DeleteAllItems();
    // A value of the caller's kept with the row (0 until set).
    bool SetItemData(int item, long data);
    long GetItemData(int item) const;
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    void SetItemSelected(int item, bool selected);
    bool IsItemSelected(int item) const;
    // The first selected row, -1 when none.
    int GetFirstSelected() const;

    // The width of the control's window (set by the window as it is sized).
    int m_nWindowWidth = 0;
    // Draws a plan; the window sets it. A model without one only plans.
    std::function<void(const RowPaintPlan&)> painter;
    // Told when columns or rows change.
    std::function<void()> onChanged;

  private:
    struct Row {
        std::vector<std::string> cells;
        long data = 0;
        bool selected = false;
    };
    void Changed() const {
        if (onChanged) onChanged();
    }
    int m_nColumnCount = 0;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
};

}  // namespace fwd
