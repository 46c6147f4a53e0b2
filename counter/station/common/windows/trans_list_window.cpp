#include "common/windows/trans_list_window.h"

namespace station {

TransListWindow::TransListWindow(wxWindow* parent, CTransListCtrl& list)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      list_(list) {
    if (list_.m_bHorizontalLines) SetWindowStyleFlag(GetWindowStyleFlag() | wxLC_HRULES);
    if (list_.m_bVerticalLines) SetWindowStyleFlag(GetWindowStyleFlag() | wxLC_VRULES);
    list_.m_measure = [this](const std::string& text) {
        return GetTextExtent(wxString::FromUTF8(text)).GetWidth();
    };
    list_.onChanged = [this] {
        if (updatePending_) return;
        updatePending_ = true;
        CallAfter(&TransListWindow::Update);
    };
    Bind(wxEVT_LIST_COL_CLICK, &TransListWindow::OnColumnClick, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &TransListWindow::OnActivated, this);
    Reload();
}

TransListWindow::~TransListWindow() {
    // The widths the user dragged are the ones kept.
    for (int c = 0; c < GetColumnCount() && list_.HasColumn(c); ++c)
        list_.SetColumnWidth(c, GetColumnWidth(c));
    list_.OnDestroy();
    list_.onChanged = nullptr;
    list_.m_measure = [](const std::string& t) { return static_cast<int>(t.size()) * 7; };
}

void TransListWindow::Update() {
    updatePending_ = false;
    bool sameColumns = GetColumnCount() == list_.GetColumnCount();
    for (int c = 0; sameColumns && c < GetColumnCount(); ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, item);
        sameColumns = item.GetText() == wxString::FromUTF8(list_.GetColumnHeading(c));
    }
    if (!sameColumns) return Reload();
    SetItemCount(list_.GetItemCount());
    Refresh();
}

void TransListWindow::Reload() {
    ClearAll();
    for (int c = 0; c < list_.GetColumnCount(); ++c)
        AppendColumn(wxString::FromUTF8(list_.GetColumnHeading(c)), wxLIST_FORMAT_LEFT,
                     list_.GetColumnWidth(c));
    SetItemCount(list_.GetItemCount());
    Refresh();
}

wxString TransListWindow::OnGetItemText(long item, long column) const {
    const int c = static_cast<int>(column);
    const std::string text = list_.GetItemText(static_cast<int>(item), c);
    return wxString::FromUTF8(CListCtrlEx::FitText(text, GetColumnWidth(c), list_.m_measure));
}

void TransListWindow::OnColumnClick(wxListEvent& event) { list_.OnColumnClick(event.GetColumn()); }

void TransListWindow::OnActivated(wxListEvent& event) {
    list_.SetFocusedItem(static_cast<int>(event.GetIndex()));
    list_.OnDoubleClick();
}

}  // namespace station
