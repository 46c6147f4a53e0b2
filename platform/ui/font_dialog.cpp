#include "ui/font_dialog.h"

#include <wx/fontdlg.h>

namespace ui {

bool RunFontDialog(wxWindow* parent, FontChoice& font) {
    wxFontData data;
    data.SetInitialFont(wxFont(wxFontInfo(font.points).FaceName(wxString::FromUTF8(font.face.c_str()))));
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    const wxFont chosen = dialog.GetFontData().GetChosenFont();
    if (!chosen.IsOk()) return false;
    font.face = std::string(chosen.GetFaceName().utf8_str());
    font.points = chosen.GetPointSize();
    return true;
}

}  // namespace ui
