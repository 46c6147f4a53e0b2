#pragma once
// A grid without a toolkit: a header row 0 and row-number column 0 around the lines, styles per
// column (cell kind, value, choice list, alignment) that every line takes unless a cell holds a
// value of its own, row heights and column widths in character widths. The window under it shows
// the values and hands each change through EnterCell, which asks the validation notification
// and then tells the changed notification; push buttons go to the button notification.
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace station {

enum class CellKind { Static, Edit, SpinEdit, DropDownList, PushButton };

struct CellStyle {
    CellKind kind = CellKind::Static;
    std::string value;
    // Line-feed list, each entry followed by a line feed.
    std::string choices;
    bool leftAligned = false;
};

class GridModel {
  public:
    virtual ~GridModel() = default;

    // Lines, not counting the header row; columns, not counting the row-number column.
    int GetRowCount() const { return rows_; }
    int GetColCount() const { return cols_; }
    void SetRowCount(int rows);
    void SetColCount(int cols) { cols_ = cols; }
    // Inserts count lines before line `before` (past the last: appended).
    void InsertRows(int before, int count = 1);
    void RemoveRows(int from, int to);

    void SetRowHeight(int row, int height) { heights_[row] = height; }
    int GetRowHeight(int row) const;
    void SetColWidth(int col, int width) { widths_[col] = width; }
    int GetColWidth(int col) const;
    void SetHeader(int col, std::string text) { headers_[col] = std::move(text); }
    std::string GetHeader(int col) const;

    void SetColumnStyle(int col, CellStyle style) { styles_[col] = std::move(style); }
    CellStyle GetStyle(int row, int col) const;
    std::string GetValue(int row, int col) const;
    void SetValue(int row, int col, const std::string& text);

    void SetCurrentCell(int row, int col) { current_ = {row, col}; }
    std::pair<int, int> GetCurrentCell() const { return current_; }
    // The text of the cell being edited (the cell's value when none is being edited).
    std::string GetEditText() const;

    // The user's new text of a cell: the cell becomes current; when the validation refuses it
    // the cell keeps what the validation left there (false); otherwise the value is stored and
    // the changed notification follows.
    bool EnterCell(int row, int col, const std::string& text);
    // A push button cell was clicked.
    void ClickButton(int row, int col) { OnPushButton(row, col); }
    // The line's cells of these columns, in order, must not be empty: at the first empty one the
    // cell becomes current and "Row r and Column c MUST contain data." is shown.
    bool RequireCells(int row, std::initializer_list<int> cols);
    // The grid's warning for a refused cell (shown as a message box).
    void ShowWarning(const std::string& text);
    bool modified = false;
    // The grid font's height in pixels (the window sets it); row heights derive from it.
    int fontHeight = 13;

  protected:
    virtual bool OnValidateCell(int row, int col) {
        (void)row, (void)col;
        return true;
    }
    virtual void OnModifyCell(int row, int col) { (void)row, (void)col; }
    virtual void OnPushButton(int row, int col) { (void)row, (void)col; }

  private:
    int rows_ = 0, cols_ = 0;
    std::map<int, int> heights_, widths_;
    std::map<int, std::string> headers_;
    std::map<int, CellStyle> styles_;
    // Values by line; a line without an entry takes the column values.
    std::vector<std::map<int, std::string>> values_;
    std::pair<int, int> current_{1, 1};
    bool editing_ = false;
    std::string editText_;
};

// Entries of a line-feed list.
std::vector<std::string> ChoiceEntries(const std::string& list);

// The number rule of the grids' quantity and discount cells: only digits and points, and the
// value of the leading digits (0 when there are none).
bool DigitsAndPoints(const std::string& text);
long WholePart(const std::string& text);

// The process's table of grid window classes: registering a name again does nothing.
std::string RegisterGridClass(const std::string& name);
bool IsGridClassRegistered(const std::string& name);

class CZOVgui32View;
// The application's active view (null without one).
CZOVgui32View* ActiveView();

}  // namespace station
