#pragma once
// A report list that remembers its selected row (-1 for none), as the batch windows of both
// programs use it: selecting moves the selected and focused states to one row at most.
#include <cstddef>

namespace orlen {

class CSelListCtrl {
  public:
    int GetSelectedIndex() const { return selected_; }
    // A row past the count clears the selection; the same row changes nothing.
    void SelectRow(int row, std::size_t rowCount) {
        if (row == selected_) return;
        selected_ = row >= 0 && std::size_t(row) < rowCount ? row : -1;
    }
    int TakeSelection() {
        const int row = selected_;
        selected_ = -1;
        return row;
    }
    void DeleteAllRows() { selected_ = -1; }
    // The row under a click at `y` among the rows from the top visible one through one page;
    // -1 outside them.
    static int HitRow(int y, int headerHeight, int rowHeight, int topRow, int pageRows,
                      std::size_t rowCount) {
        if (rowHeight <= 0 || y < headerHeight) return -1;
        const int offset = (y - headerHeight) / rowHeight;
        const int row = topRow + offset;
        return offset <= pageRows && row >= 0 && std::size_t(row) < rowCount ? row : -1;
    }

  private:
    int selected_ = -1;
};

}  // namespace orlen
