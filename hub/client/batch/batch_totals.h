#pragma once
// The batch totals window without a toolkit: per card category the item count, amount, settle
// value and that value less the category's discount, with a Total row that always stays last.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace orlen {

class CAuthDoc;
class CBatch;

namespace batchwin {

inline constexpr int kTotalsRow = 10;
struct TotalsRow {
    int category = 0;  // item data and image; 10 for the Total row
    std::array<std::string, 5> texts;
    long items = 0;
    double amount = 0, settle = 0, net = 0;
};

}  // namespace batchwin

class CBatchTotalsView {
  public:
    explicit CBatchTotalsView(CAuthDoc* document);
    ~CBatchTotalsView();
    CBatchTotalsView(const CBatchTotalsView&) = delete;
    CBatchTotalsView& operator=(const CBatchTotalsView&) = delete;

    void OnInitialUpdate();
    void OnClose();
    void Refresh();
    void Suspend() { suspended_ = true; }
    void Resume() {
        suspended_ = false;
        Refresh();
    }
    void OnColumnClick(int column);

    const std::vector<batchwin::TotalsRow>& Rows() const { return rows_; }
    const std::string& Title() const { return title_; }
    static std::string ColumnTitle(int column);
    // Called after every refresh, for the window.
    std::function<void()> onChanged;
    // Each column's width from the texts' widths in pixels.
    template <class Width>
    std::array<int, 5> ColumnWidths(Width width) const {
        std::array<int, 5> w{};
        const int gg = width(std::string("GG"));
        for (int c = 0; c < 5; ++c) w[std::size_t(c)] = width(ColumnTitle(c)) + gg + (c == 0 ? 24 : 0);
        for (const auto& row : rows_)
            w[0] = std::max(w[0], width(row.texts[0]) + 18 + gg);
        return w;
    }

  private:
    CAuthDoc* document_;
    CBatch* batch_ = nullptr;
    std::vector<batchwin::TotalsRow> rows_;
    std::string title_;
    bool suspended_ = false;
};

}  // namespace orlen
