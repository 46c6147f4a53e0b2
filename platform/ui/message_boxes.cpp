#include "message_boxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include <cstdlib>
#include <cstring>

#include "win32/message_box.h"

namespace ui {
namespace {

int show(const win32::MessageBoxRequest& r) {
    long style = 0;
    switch (r.style & 0xF) {
        case win32::kMbOkCancel:
            style = wxOK | wxCANCEL;
            break;
        case win32::kMbYesNoCancel:
            style = wxYES_NO | wxCANCEL;
            break;
        case win32::kMbYesNo:
            style = wxYES_NO;
            break;
        default:
            style = wxOK;
            break;
    }
    switch (r.style & 0xF0) {
        case win32::kMbIconError:
            style |= wxICON_ERROR;
            break;
        case win32::kMbIconQuestion:
            style |= wxICON_QUESTION;
            break;
        case win32::kMbIconWarning:
            style |= wxICON_EXCLAMATION;
            break;
        case win32::kMbIconInformation:
            style |= wxICON_INFORMATION;
            break;
        default:
            break;
    }
    if (r.style & win32::kMbDefButton2)
        style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
    wxMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                           wxString::FromUTF8(r.text.c_str()),
                           wxString::FromUTF8(r.caption.c_str()), style);
    switch (dialog.ShowModal()) {
        case wxID_YES:
            return win32::kIdYes;
        case wxID_NO:
            return win32::kIdNo;
        case wxID_CANCEL:
            return win32::kIdCancel;
        default:
            return win32::kIdOk;
    }
}

}  // namespace

void install_message_box_dialogs() {
    const char* boxes = std::getenv("ZOV_BOXES");
    if (boxes && std::strcmp(boxes, "stderr") == 0) {
        win32::set_message_box_handler({});
        return;
    }
    win32::set_message_box_handler(show);
}

}  // namespace ui
