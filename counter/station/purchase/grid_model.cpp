#include "purchase/grid_model.h"

#include <set>

#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {

void GridModel::SetRowCount(int rows) {
    rows_ = rows < 0 ? 0 : rows;
    values_.resize(static_cast<std::size_t>(rows_));
}

void GridModel::InsertRows(int before, int count) {
    if (before < 1) before = 1;
    if (before > rows_ + 1) before = rows_ + 1;
    values_.insert(values_.begin() + (before - 1), static_cast<std::size_t>(count), {});
    rows_ += count;
}

void GridModel::RemoveRows(int from, int to) {
    if (from < 1) from = 1;
    if (to > rows_) to = rows_;
    if (from > to) return;
    values_.erase(values_.begin() + (from - 1), values_.begin() + to);
    rows_ -= to - from + 1;
}

int GridModel::GetRowHeight(int row) const {
    auto it = heights_.find(row);
    return it == heights_.end() ? 0 : it->second;
}

int GridModel::GetColWidth(int col) const {
    auto it = widths_.find(col);
    return it == widths_.end() ? 0 : it->second;
}

std::string GridModel::GetHeader(int col) const {
    auto it = headers_.find(col);
    return it == headers_.end() ? std::string() : it->second;
}

CellStyle GridModel::GetStyle(int row, int col) const {
    CellStyle style;
    if (auto it = styles_.find(col); it != styles_.end()) style = it->second;
    if (row >= 1 && row <= rows_) {
        const auto& line = values_[static_cast<std::size_t>(row - 1)];
        if (auto v = line.find(col); v != line.end()) style.value = v->second;
    }
    return style;
}

std::string GridModel::GetValue(int row, int col) const {
    if (row == 0) return GetHeader(col);
    if (col == 0) return std::to_string(row);
    return GetStyle(row, col).value;
}

void GridModel::SetValue(int row, int col, const std::string& text) {
    if (row < 1 || row > rows_) return;
    values_[static_cast<std::size_t>(row - 1)][col] = text;
    if (editing_ && current_ == std::pair<int, int>{row, col}) editText_ = text;
}

std::string GridModel::GetEditText() const {
    return editing_ ? editText_ : GetValue(current_.first, current_.second);
}

bool GridModel::EnterCell(int row, int col, const std::string& text) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return false;
    current_ = {row, col};
    editing_ = true;
    editText_ = text;
    const bool accepted = OnValidateCell(row, col);
    const std::string kept = editText_;
    editing_ = false;
    SetValue(row, col, kept);
    if (!accepted) return false;
    modified = true;
    OnModifyCell(row, col);
    return true;
}

bool GridModel::RequireCells(int row, std::initializer_list<int> cols) {
    for (int col : cols) {
        if (!GetValue(row, col).empty()) continue;
        SetCurrentCell(row, col);
        StationMessageBox("Row " + std::to_string(row) + " and Column " + std::to_string(col) +
                          " MUST contain data.");
        return false;
    }
    return true;
}

void GridModel::ShowWarning(const std::string& text) { StationMessageBox(text); }

std::vector<std::string> ChoiceEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t lf = list.find('\n', start);
        entries.push_back(list.substr(start, lf == std::string::npos ? lf : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return entries;
}

bool DigitsAndPoints(const std::string& text) {
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    return true;
}

long WholePart(const std::string& text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Far past every limit: no need to read on.
        if (value > 100000000) break;
    }
    return value;
}

namespace {

std::set<std::string>& GridClasses() {
    static std::set<std::string> classes;
    return classes;
}

}  // namespace

std::string RegisterGridClass(const std::string& name) {
    GridClasses().insert(name);
    return name;
}

bool IsGridClassRegistered(const std::string& name) { return GridClasses().count(name) > 0; }

CZOVgui32View* ActiveView() {
    CZOVgui32App* app = TheApp();
    return app ? app->View() : nullptr;
}

}  // namespace station
