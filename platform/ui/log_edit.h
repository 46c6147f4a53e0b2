#pragma once
// A read-only multi-line text that lines are added to, as a program's log pane shows them: the
// user can select, copy and clear it, never type into it.
#include <wx/textctrl.h>

namespace ui {

class LogEdit : public wxTextCtrl {
  public:
    LogEdit(wxWindow* parent, wxWindowID id);
    // Adds the line below the text (CR LF in it breaks lines), scrolled into view and drawn at
    // once.
    void AppendLine(const wxString& line);
};

}  // namespace ui
