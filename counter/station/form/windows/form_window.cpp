#include "form/windows/form_window.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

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
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(tabs_, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    clear_ = new wxButton(this, kClearButtonId, "Clear");
    submit_ = new wxButton(this, kSubmitButtonId, "Submit");
    buttons->Add(clear_, 0, wxALL, 4);
    buttons->Add(submit_, 0, wxALL, 4);
    left->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    row->Add(left, 3, wxEXPAND);
    row->Add(status, 2, wxEXPAND | wxALL, 4);
    SetSizer(row);
    clear_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.OnClear();
        Rebuild();
    });
    submit_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.OnSubmit();
        Rebuild();
    });
    // The tip after an answer that offers one.
    view_.m_submission.askTip = [this](std::string& amount) {
        MemoryEdit edit;
        CAmountEntryDlg tip(edit);
        tip.OnInitDialog();
        for (;;) {
            wxTextEntryDialog dialog(this, "Tip amount:", "Tip",
                                     wxString::FromUTF8(edit.GetWindowText().c_str()));
            if (dialog.ShowModal() != wxID_OK) return false;
            edit.SetWindowText(std::string(dialog.GetValue().utf8_str()));
            if (tip.OnOK()) break;
        }
        amount = tip.m_strResult;
        return true;
    };
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &FormWindow::OnTabChanging, this);
    Bind(wxEVT_CHAR_HOOK, &FormWindow::OnCharHook, this);
}

namespace {

// The window the accelerators send their command to: it runs the command's handler.
class CommandTarget : public ui::ModelWindow {
  public:
    explicit CommandTarget(const CRuntimeAccelTable& table)
        : ui::ModelWindow("Form"), table_(table) {}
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
        pages_.clear();
        if (kind >= 0 && kind < 3)
            for (const auto& [text, page] : view_.m_tabs[kind].tabs) {
                wxWindow* window = nullptr;
                CTransEntryDlg* dlg = view_.PageDialog(page);
                if (dlg) {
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
                if (dlg) {
                    window->Bind(wxEVT_TEXT, &FormWindow::OnPageText, this);
                    window->Bind(wxEVT_COMBOBOX, &FormWindow::OnPageText, this);
                }
                pages_.emplace_back(window, dlg);
                tabs_->AddPage(window, Text(text));
            }
    }
    if (view_.m_nTab >= 0 && view_.m_nTab < static_cast<int>(tabs_->GetPageCount()) &&
        tabs_->GetSelection() != view_.m_nTab)
        tabs_->ChangeSelection(static_cast<std::size_t>(view_.m_nTab));
    ShowPageState();
    ShowStatus();
    Layout();
}

void FormWindow::ShowPageState() {
    for (auto& [window, dlg] : pages_) {
        if (!dlg) continue;
        for (const auto& [id, control] : dlg->controls) {
            wxWindow* child = window->FindWindow(id);
            if (!child) continue;
            if (child->IsThisEnabled() != control.enabled) child->Enable(control.enabled);
            if (child->IsShown() != control.visible) child->Show(control.visible);
            const wxString text = Text(control.text);
            if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) {
                if (edit->GetValue() != text) edit->ChangeValue(text);
            } else if (auto* combo = dynamic_cast<wxComboBox*>(child)) {
                wxArrayString entries;
                for (const std::string& entry : control.entries) entries.Add(Text(entry));
                if (combo->GetStrings() != entries) combo->Set(entries);
                if (combo->GetValue() != text) combo->ChangeValue(text);
            }
        }
    }
    const bool busy = view_.m_submission.busy;
    submit_->Show(view_.m_submit.visible);
    clear_->Show(view_.m_clear.visible);
    submit_->Enable(view_.m_submit.enabled && !busy);
    clear_->Enable(view_.m_clear.enabled && !busy);
}

void FormWindow::OnPageText(wxCommandEvent& event) {
    event.Skip();
    for (auto& [window, dlg] : pages_) {
        if (!dlg || event.GetEventObject() == nullptr) continue;
        auto* child = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!child || child->GetParent() != window) continue;
        PageControl* control = dlg->Control(event.GetId());
        if (!control) return;
        if (auto* combo = dynamic_cast<wxComboBox*>(child)) {
            control->text = std::string(combo->GetValue().utf8_str());
            control->selected = combo->GetSelection();
            dlg->OnCommand(control->id,
                           event.GetEventType() == wxEVT_COMBOBOX ? kCbnSelChange : kCbnEditChange);
        } else if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) {
            control->text = std::string(edit->GetValue().utf8_str());
            dlg->OnCommand(control->id, kEnChange);
        }
        ShowPageState();
        return;
    }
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
