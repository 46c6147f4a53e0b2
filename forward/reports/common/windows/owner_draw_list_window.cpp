#include "common/windows/owner_draw_list_window.h"

#include <wx/settings.h>

namespace fwd {
namespace {

wxColour Colour(SysColor c) {
    switch (c) {
        case SysColor::WindowText: return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        case SysColor::Window: return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        case SysColor::HighlightText: return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        case SysColor::Highlight: return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    }
    return *wxBLACK;
}

}  // namespace

OwnerDrawListWindow::OwnerDrawListWindow(wxWindow* parent, int id, COwnerDrawListCtrl& model,
                                         const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN),
      model_(model) {
    model_.m_nWindowWidth = size.GetWidth();
    model_.onChanged = [this] { Refill(); };
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
        e.Skip();
        CallAfter([this, column = e.GetColumn()] {
            model_.SetColumnWidth(column, GetColumnWidth(column));
        });
    });
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        model_.SetItemSelected(static_cast<int>(e.GetIndex()), true);
        e.Skip();
    });
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) {
        model_.SetItemSelected(static_cast<int>(e.GetIndex()), false);
        e.Skip();
    });
    Refill();
}

OwnerDrawListWindow::~OwnerDrawListWindow() { model_.onChanged = nullptr; }

void OwnerDrawListWindow::Refill() {
    for (int c = 0; c < model_.GetColumnCount(); ++c) {
        const auto& column = model_.GetColumn(c);
        if (c >= GetColumnCount())
            AppendColumn(wxString::FromUTF8(column.heading.c_str()),
                         column.format == kLvcfmtCenter ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT,
                         column.width);
        else if (GetColumnWidth(c) != column.width)
            SetColumnWidth(c, column.width);
    }
    SetItemCount(model_.GetItemCount());
    Refresh();
}

int OwnerDrawListWindow::FirstSelected() const {
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

wxString OwnerDrawListWindow::OnGetItemText(long item, long column) const {
    return wxString::FromUTF8(model_.GetItemText(static_cast<int>(item), static_cast<int>(column)).c_str());
}

// The row's colours come from the model's plan for its state.
wxItemAttr* OwnerDrawListWindow::OnGetItemAttr(long item) const {
    DrawItemStruct request;
    request.itemID = static_cast<int>(item);
    request.itemState = GetItemState(item, wxLIST_STATE_SELECTED) ? kOdsSelected : 0;
    const RowPaintPlan plan = model_.PlanRow(request);
    attr_.SetTextColour(Colour(plan.text));
    attr_.SetBackgroundColour(Colour(plan.background));
    return &attr_;
}

}  // namespace fwd
