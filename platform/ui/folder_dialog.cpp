#include "ui/folder_dialog.h"

#include <wx/dirdlg.h>

namespace ui {

std::optional<std::string> RunFolderDialog(wxWindow* parent, const std::string& current) {
    wxDirDialog dialog(parent, "Folder:", wxString::FromUTF8(current.c_str()), wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}

}  // namespace ui
