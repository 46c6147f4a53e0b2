#include "ui/report_list.h"

namespace ui {

ReportList::ReportList(wxWindow* parent, wxWindowID id, CellText text)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      text_(std::move(text)) {}

void ReportList::SetRows(long count) {
    SetItemCount(count);
    if (count > 0) RefreshItems(0, count - 1);
    Refresh();
}

wxWindow* ReportList::CellWindow() {
    for (wxWindow* child : GetChildren())
        if (wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow") return child;
    return this;
}

wxString ReportList::OnGetItemText(long item, long column) const {
    return text_ ? text_(item, column) : wxString();
}

}  // namespace ui
