#include "desk_controls.h"

#include <algorithm>
#include <cctype>

#include "win32/clock.h"

namespace fwd {

const std::string& CListViewEx::ShortenText(const TextMeasure& measure, std::string_view text,
                                            int width, int offset) {
    static std::string shortened;
    shortened.assign(text);
    if (measure(text) + offset <= width) return shortened;
    static constexpr std::string_view kDots = "...";
    const int dots = measure(kDots);
    std::size_t keep = text.size();
    while (keep > 1 && measure(text.substr(0, keep)) + dots + offset > width) --keep;
    shortened.assign(text.substr(0, keep > 0 ? keep : 0));
    shortened += kDots;
    return shortened;
}

std::vector<CListViewEx::Cell> CListViewEx::PlanRow(const TextMeasure& measure,
                                                    const std::vector<std::string>& texts) const {
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string text = i < texts.size() ? texts[i] : std::string();
        const bool label = i == 0;
        const std::string& shown = ShortenText(measure, text, columns[i].width, label ? 4 : 12);
        const bool cut = shown != text;
        cells.push_back({shown, label || cut ? kListAlignLeft : columns[i].align});
    }
    return cells;
}

void CListViewEx::FitLastColumn() {
    if (m_nColumnCount < 1 || columns.size() < static_cast<std::size_t>(m_nColumnCount)) return;
    int others = 0;
    for (int i = 0; i + 1 < m_nColumnCount; ++i)
        others += columns[static_cast<std::size_t>(i)].width;
    if (others < m_cxClient)
        columns[static_cast<std::size_t>(m_nColumnCount - 1)].width = m_cxClient - others - 4;
}

int CCheckListCtrl::InsertItem(int index, std::string text, bool checked) {
    const auto at = std::min(static_cast<std::size_t>(std::max(index, 0)), rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                 {std::move(text), checked ? kChecked : kUnchecked});
    return static_cast<int>(at);
}

void CCheckListCtrl::ToggleCheck(int row) {
    Row& r = rows_.at(static_cast<std::size_t>(row));
    const unsigned image = r.state & kStateMask;
    r.state = (r.state & ~kStateMask) | (image == kUnchecked ? kChecked : kUnchecked);
    m_bChanged = true;
}

bool CCheckListCtrl::IsChecked(int row) const { return (GetState(row) & kStateMask) == kChecked; }

int CCheckListCtrl::CountChecked() const {
    int n = 0;
    for (int row = 0; row < GetItemCount(); ++row) n += IsChecked(row) ? 1 : 0;
    return n;
}

bool CCheckListCtrl::AllRowsFit() const {
    return rows_.empty() || m_cyClient >= row_height * GetItemCount();
}

void CCheckListCtrl::FitLastColumn() {
    if (m_nColumnCount < 1 || column_widths.size() < static_cast<std::size_t>(m_nColumnCount))
        return;
    int others = 0;
    for (int i = 0; i + 1 < m_nColumnCount; ++i)
        others += column_widths[static_cast<std::size_t>(i)];
    if (others < m_cxClient)
        column_widths[static_cast<std::size_t>(m_nColumnCount - 1)] =
            m_cxClient - others - 4 - (AllRowsFit() ? 0 : 16);
}

bool CDigitEdit::Accepts(int character) {
    if (character < 0 || character > 255) return false;
    return std::isdigit(character) || std::iscntrl(character);
}

std::vector<int> CToolBarEx::OnMouseMove(int index) {
    std::vector<int> repaint;
    int hot = -1;
    if (index >= 0 && static_cast<std::size_t>(index) < buttons.size()) {
        const Button& b = buttons[static_cast<std::size_t>(index)];
        if (b.enabled && b.command != 0 && !b.hidden) hot = index;
    }
    if (hot != hot_) {
        if (hot_ >= 0) repaint.push_back(hot_);
        if (hot >= 0) repaint.push_back(hot);
        hot_ = hot;
    }
    timer_due_ = win32::clock::elapsed_ms() + kHoverMs;
    return repaint;
}

std::vector<int> CToolBarEx::OnTimer(bool mouse_over_bar) {
    std::vector<int> repaint;
    if (timer_due_ < 0 || win32::clock::elapsed_ms() < timer_due_) return repaint;
    if (mouse_over_bar) {
        timer_due_ = win32::clock::elapsed_ms() + kHoverMs;
        return repaint;
    }
    if (hot_ >= 0) repaint.push_back(hot_);
    hot_ = -1;
    timer_due_ = -1;
    return repaint;
}

std::vector<bool> CToolBarEx::Paint() {
    std::vector<bool> draws(buttons.size(), false);
    if (parent_) parent_->Notify(ToolBarCustomDraw::kPrePaint);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        if (b.hidden || b.command == 0) continue;
        draws[i] = !parent_ || parent_->Notify(ToolBarCustomDraw::kItemPrePaint, b.command,
                                               !b.enabled, b.checked);
        if (draws[i] && parent_)
            parent_->Notify(ToolBarCustomDraw::kItemPostPaint, b.command, !b.enabled, b.checked);
    }
    if (parent_) parent_->Notify(ToolBarCustomDraw::kPostPaint);
    return draws;
}

}  // namespace fwd
