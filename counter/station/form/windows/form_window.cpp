#include "form/windows/form_window.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "ui/dialog_window.h"

namespace station {
namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

FormWindow::FormWindow(wxWindow* parent, TransactionFormView& view)
    : wxPanel(parent, wxID_ANY), view_(view) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    tabs_ = new wxNotebook(this, kTabCredit);
    auto* status = new wxPanel(this, kStatusTemplateId);
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (auto*& line : lines_) {
        line = new wxStaticText(status, wxID_ANY, wxEmptyString);
        column->Add(line, 0, wxALL, 2);
    }
    log_ = new wxTextCtrl(status, kStatusLogId, wxEmptyString, wxDefaultPosition, wxSize(240, 90),
                          wxTE_MULTILINE | wxTE_READONLY);
    column->Add(log_, 1, wxEXPAND | wxALL, 2);
    status->SetSizer(column);
    row->Add(tabs_, 3, wxEXPAND | wxALL, 4);
    row->Add(status, 2, wxEXPAND | wxALL, 4);
    SetSizer(row);
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &FormWindow::OnTabChanging, this);
    Bind(wxEVT_CHAR_HOOK, &FormWindow::OnCharHook, this);
}

namespace {

// The window the accelerators send their command to: it runs the command's handler.
class CommandTarget : public ui::ModelWindow {
  public:
    explicit CommandTarget(const CRuntimeAccelTable& table) : ui::ModelWindow("Form"), table_(table) {}
    ui::LResult Send(unsigned message, ui::WParam wparam, ui::LParam) override {
        if (message == ui::kWmCommand) table_.Dispatch(static_cast<int>(wparam & 0xFFFF));
        return 0;
    }

  private:
    const CRuntimeAccelTable& table_;
};

}  // namespace

bool FormWindow::TranslateKey(int keyCode, bool alt) {
    const int kind = view_.CurrentListKind();
    if (kind < 0 || kind > 3) return false;
    CommandTarget target(view_.m_accelerators[kind]);
    const bool done = view_.m_accelerators[kind].Translate(
        &target, {alt ? kWmSysKeyDown : ui::kWmKeyDown, static_cast<ui::WParam>(keyCode), 0});
    if (done) Rebuild();
    return done;
}

void FormWindow::OnCharHook(wxKeyEvent& event) {
    if (!event.AltDown() || !TranslateKey(event.GetKeyCode(), true)) event.Skip();
}

void FormWindow::OnTabChanging(wxBookCtrlEvent& event) {
    const int wanted = event.GetSelection();
    if (wanted == view_.m_nTab) return;
    view_.OnTabSelChange(wanted);
    if (view_.m_nTab != wanted) event.Veto();
}

void FormWindow::Rebuild() {
    const int kind = view_.CurrentListKind();
    std::string signature = std::to_string(kind);
    if (kind >= 0 && kind < 3)
        for (const auto& tab : view_.m_tabs[kind].tabs) signature += "|" + tab.first;
    if (signature != shownTabs_) {
        shownTabs_ = signature;
        tabs_->DeleteAllPages();
        if (kind >= 0 && kind < 3)
            for (const auto& [text, page] : view_.m_tabs[kind].tabs) {
                wxWindow* window = nullptr;
                if (const CTransEntryDlg* dlg = view_.PageDialog(page)) {
                    ui::DialogDescription shown = dlg->description;
                    shown.style = (shown.style | ui::kWsVisible) & ~ui::kWsDisabled;
                    shown.x = shown.y = 0;
                    window = ui::CreateDialogWindow(tabs_, shown);
                    // The controls start as the cleared page has them.
                    for (const auto& [id, control] : dlg->controls)
                        if (wxWindow* child = window->FindWindow(id)) {
                            child->Enable(control.enabled);
                            child->Show(control.visible);
                        }
                }
                if (!window) window = new wxPanel(tabs_);
                tabs_->AddPage(window, Text(text));
            }
    }
    if (view_.m_nTab >= 0 && view_.m_nTab < static_cast<int>(tabs_->GetPageCount()) &&
        tabs_->GetSelection() != view_.m_nTab)
        tabs_->ChangeSelection(static_cast<std::size_t>(view_.m_nTab));
    ShowStatus();
    Layout();
}

void FormWindow::ShowStatus() {
    const CStatusDlg& s = view_.m_status;
    const std::string texts[4] = {s.m_strLine1, s.m_strCaption, s.m_strLine3, s.m_strLine4};
    for (int i = 0; i < 4; ++i) lines_[i]->SetLabel(Text(texts[i]));
    log_->ChangeValue(Text(s.m_strLog));
}

std::string FormWindow::StatusLine(int n) const {
    return n >= 0 && n < 4 ? std::string(lines_[n]->GetLabel().utf8_str()) : std::string();
}

std::string FormWindow::LogText() const { return std::string(log_->GetValue().utf8_str()); }

bool SaveWindowPicture(wxWindow& window, const std::string& path) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxRect rect = window.GetScreenRect();
    wxBitmap picture(rect.width, rect.height);
    wxMemoryDC memory(picture);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return picture.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

}  // namespace station
