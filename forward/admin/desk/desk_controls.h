#pragma once
// The administrator's small controls without toolkit types: the whole-row list view's text
// fitting and column widths, the check list, the digit filter and the flat toolbar's hot
// tracking. Their windows measure and draw; these decide what is drawn.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

inline constexpr int kListAlignLeft = 0, kListAlignRight = 1, kListAlignCenter = 2;

// The width a text takes on the window's font.
using TextMeasure = std::function<int(std::string_view)>;

class CListViewEx {
  public:
    struct Column {
        std::string title;
        int align = kListAlignLeft;
        int width = 0;
    };
    struct Cell {
        std::string text;
        int align = kListAlignLeft;
    };

    // The text when it fits `width` with `offset` to spare; else cut from the end, keeping at
    // least the first character, and ended in "...". The result lives in one buffer shared by
    // every call: the window thread's only.
    static const std::string& ShortenText(const TextMeasure& measure, std::string_view text,
                                          int width, int offset);

    // The texts a row shows in its columns: the label shortened to its column with offset 4,
    // the others with offset 12 (their insets), a shortened text aligned left.
    std::vector<Cell> PlanRow(const TextMeasure& measure,
                              const std::vector<std::string>& texts) const;

    // With at least one column, the last ends 4 pixels short of the window when the others
    // leave room.
    void FitLastColumn();

    std::vector<Column> columns;
    int m_nColumnCount = 0;
    int m_cxClient = 0;
};

class CCheckListCtrl {
  public:
    // State images: 1 unchecked, 2 checked, in the state bits 0xF000.
    static constexpr unsigned kUnchecked = 0x1000, kChecked = 0x2000, kStateMask = 0xF000;

    int InsertItem(int index, std::string text, bool checked = false);
    // Unchecked becomes checked; checked, or a row without a state image, unchecked.
    void ToggleCheck(int row);
    bool IsChecked(int row) const;
    int CountChecked() const;
    void SetState(int row, unsigned state) {
        rows_.at(static_cast<std::size_t>(row)).state = state;
    }
    unsigned GetState(int row) const { return rows_.at(static_cast<std::size_t>(row)).state; }
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    const std::string& GetItemText(int row) const {
        return rows_.at(static_cast<std::size_t>(row)).text;
    }
    void DeleteAllItems() { rows_.clear(); }
    // As the list view's, less 16 more for the scroll bar when not every row fits.
    void FitLastColumn();
    bool AllRowsFit() const;

    std::vector<int> column_widths;
    int m_nColumnCount = 0;
    int m_cxClient = 0, m_cyClient = 0;
    int row_height = 0;
    bool m_bChanged = false;

  private:
    struct Row {
        std::string text;
        unsigned state = kUnchecked;
    };
    std::vector<Row> rows_;
};

// The characters an edit that takes only digits lets through: digits and control characters.
struct CDigitEdit {
    static bool Accepts(int character);
};

// What the flat toolbar tells its parent while it paints.
class ToolBarCustomDraw {
  public:
    enum Stage { kPrePaint, kItemPrePaint, kItemPostPaint, kPostPaint };
    virtual ~ToolBarCustomDraw() = default;
    // For items, the command and whether it is disabled or checked. False from an item
    // pre-paint skips that button's own drawing.
    virtual bool Notify(Stage stage, int command = 0, bool disabled = false,
                        bool checked = false) = 0;
};

class CToolBarEx {
  public:
    static constexpr std::int64_t kHoverMs = 250;
    struct Button {
        int command = 0;  // 0 for a separator
        bool enabled = true, checked = false, hidden = false;
    };

    explicit CToolBarEx(ToolBarCustomDraw* parent = nullptr) : parent_(parent) {}
    // The mouse over button `index` (-1 over none): the enabled, non-separator button under it
    // becomes the hot one, and the hover check starts again. The buttons to repaint.
    std::vector<int> OnMouseMove(int index);
    // Runs the hover check when it is due on the platform clock; the mouse off the bar ends
    // the hot button. The buttons to repaint.
    std::vector<int> OnTimer(bool mouse_over_bar);
    // The parent's say in painting: whether each button draws itself.
    std::vector<bool> Paint();

    std::vector<Button> buttons;
    int hot() const { return hot_; }
    bool timer_running() const { return timer_due_ >= 0; }

  private:
    ToolBarCustomDraw* parent_;
    int hot_ = -1;
    std::int64_t timer_due_ = -1;
};

}  // namespace fwd
