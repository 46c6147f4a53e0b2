#include "windows/desk_control_windows.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>

namespace fwd {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The check list's marks: an empty box, and the box ticked.
wxBitmap MarkImage(bool checked) {
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(90, 90, 90)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(2, 2, 12, 12);
    if (checked) {
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.DrawLine(4, 8, 7, 11);
        dc.DrawLine(7, 11, 12, 4);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The image list index of a row's state image (state images count from 1), -1 for none.
int MarkIndex(unsigned state) {
    return static_cast<int>((state & CCheckListCtrl::kStateMask) >> 12) - 1;
}

// The list's inner window of rows, which takes the mouse and holds the rows' height.
wxWindow* RowsWindow(wxListCtrl& list) {
    for (wxWindow* child : list.GetChildren())
        if (static_cast<void*>(child) == static_cast<void*>(list.m_mainWin)) return child;
    return &list;
}

}  // namespace

void DigitsOnly(wxTextCtrl* edit) {
    edit->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        const int c = e.GetUnicodeKey();
        if (c == WXK_NONE || CDigitEdit::Accepts(c)) e.Skip();
    });
}

CheckListWindow::CheckListWindow(wxWindow* parent, int id, const std::string& heading)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(220, 110),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN) {
    auto* images = new wxImageList(16, 16, true, 2);
    images->Add(MarkImage(false));
    images->Add(MarkImage(true));
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    AppendColumn(W(heading), wxLIST_FORMAT_LEFT, 100);
    model_.m_nColumnCount = 1;
    // The rows' mouse clicks reach the list's inner window.
    wxWindow* rows = RowsWindow(*this);
    rows->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        int flags = 0;
        const long row = HitTest(e.GetPosition(), flags);
        if (row >= 0 && (flags & wxLIST_HITTEST_ONITEMICON)) Toggle(static_cast<int>(row));
    });
    rows->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
        e.Skip();
        int flags = 0;
        const long row = HitTest(e.GetPosition(), flags);
        if (row >= 0 && (flags & wxLIST_HITTEST_ONITEMLABEL)) Toggle(static_cast<int>(row));
    });
    Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& e) {
        e.Skip();
        if (e.GetKeyCode() != WXK_SPACE) return;
        const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row >= 0) Toggle(static_cast<int>(row));
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { Refit(); });
    });
}

void CheckListWindow::Refill() {
    DeleteAllItems();
    for (int row = 0; row < model_.GetItemCount(); ++row) {
        InsertItem(row, W(model_.GetItemText(row)));
        ShowRow(row);
    }
    Refit();
}

void CheckListWindow::ShowRow(int row) { SetItemImage(row, MarkIndex(model_.GetState(row))); }

void CheckListWindow::Toggle(int row) {
    if (row >= model_.GetItemCount()) return;
    model_.ToggleCheck(row);
    ShowRow(row);
    if (toggled) toggled(row);
}

void CheckListWindow::Refit() {
    model_.m_cxClient = GetClientSize().x;
    model_.m_cyClient = RowsWindow(*this)->GetClientSize().y;
    wxRect first;
    model_.row_height = GetItemCount() > 0 && GetItemRect(0, first) ? first.height : 0;
    model_.column_widths = {GetColumnWidth(0)};
    model_.FitLastColumn();
    if (model_.column_widths[0] != GetColumnWidth(0)) SetColumnWidth(0, model_.column_widths[0]);
}

ReportListWindow::ReportListWindow(wxWindow* parent, int id, const std::vector<Column>& columns)
    : OwnerDrawListWindow(parent, id, rows, wxDefaultPosition, wxSize(320, 110)) {
    for (const Column& c : columns) rows.AddColumn(c.heading, c.format, c.width);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] {
            rows.m_nWindowWidth = GetClientSize().x;
            rows.FitLastColumn();
        });
    });
}

void ReportListWindow::ShowRows(const std::vector<std::vector<std::string>>& cells) {
    bool same = rows.GetItemCount() == static_cast<int>(cells.size());
    for (std::size_t r = 0; same && r < cells.size(); ++r)
        for (std::size_t c = 0; same && c < cells[r].size(); ++c)
            same = rows.GetItemText(static_cast<int>(r), static_cast<int>(c)) == cells[r][c];
    if (same) return;
    rows.DeleteAllItems();
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const int row = rows.InsertItem(static_cast<int>(r), cells[r].empty() ? "" : cells[r][0]);
        for (std::size_t c = 1; c < cells[r].size(); ++c)
            rows.SetItemText(row, static_cast<int>(c), cells[r][c]);
    }
}

void ReportListWindow::SelectRow(int row) {
    const long now = FirstSelected();
    if (now == row) return;
    if (now >= 0) SetItemState(now, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (row >= 0 && row < GetItemCount())
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

}  // namespace fwd
