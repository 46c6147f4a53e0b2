#include "ui/log_edit.h"

namespace ui {

LogEdit::LogEdit(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL) {}

void LogEdit::AppendLine(const wxString& line) {
    wxString add = line;
    add.Replace("\r\n", "\n");
    const wxString all = GetValue();
    SetValue(all.empty() || all.EndsWith("\n") ? all + add : all + "\n" + add);
    SetInsertionPointEnd();
    ShowPosition(GetLastPosition());
    Update();
}

}  // namespace ui
