#include "shared/windows/utility_ui.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include "ui/nested_loop.h"

namespace orlen {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

void WxUtilityUi::SetCursor(Cursor cursor) {
    if (cursor == cursor_) return;
    if (cursor == Cursor::kAppStarting)
        wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    else if (wxIsBusy())
        wxEndBusyCursor();
    cursor_ = cursor;
}

bool WxUtilityUi::AskSaveFile(const SaveFileRequest& request, std::string& path) {
    long style = wxFD_SAVE;
    if (request.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
    std::string filter = request.filter;
    if (!filter.empty() && filter.back() == '|') filter.pop_back();
    wxFileDialog dialog(nullptr, "Save As", "", W(request.proposed), W(filter), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = U(dialog.GetPath());
    return true;
}

bool WxUtilityUi::HasMessage() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop != nullptr && loop->Pending();
}

bool WxUtilityUi::RunOneMessage() {
    const ui::NestedLoop nested;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop != nullptr && loop->Dispatch();
}

bool WxUtilityUi::Idle(int) {
    const ui::NestedLoop nested;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop != nullptr && loop->ProcessIdle();
}

void WxUtilityUi::PostQuit() {
    if (wxTheApp != nullptr) wxTheApp->ExitMainLoop();
}

}  // namespace orlen
