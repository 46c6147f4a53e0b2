#include "form/windows/form_window.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include "common/windows/banner_windows.h"
#include "common/windows/trans_list_window.h"
#include "form/windows/key_filter.h"
#include "purchase/windows/purchase_windows.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "ui/dialog_window.h"
#include "ui/screen_place.h"

namespace station {
namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The focused control and the clipboard of the program for the form's Edit menu.
class WxEditControls : public EditControls {
  public:
    bool FocusIsEdit() const override { return Edit() != nullptr; }
    int FocusId() const override { return Edit() ? Edit()->GetId() : 0; }
    const void* FocusParent() const override { return Edit() ? Edit()->GetParent() : nullptr; }
    bool FocusHasSelection() const override { return Edit() && Edit()->CanCopy(); }
    bool FocusReadOnly() const override { return Edit() && !Edit()->IsEditable(); }
    bool ClipboardHasText() const override {
        if (!wxTheClipboard->Open()) return false;
        const bool text = wxTheClipboard->IsSupported(wxDF_TEXT);
        wxTheClipboard->Close();
        return text;
    }
    void SendToFocus(int command) override {
        wxTextCtrl* edit = Edit();
        if (!edit) return;
        if (command == keys::kEditCopy) edit->Copy();
        if (command == keys::kEditCut) edit->Cut();
        if (command == keys::kEditPaste) edit->Paste();
    }
    bool CanUndo(const void* parent, int id) const override {
        const wxTextCtrl* edit = Find(parent, id);
        return edit && edit->CanUndo();
    }
    void Undo(const void* parent, int id) override {
        if (wxTextCtrl* edit = Find(parent, id)) edit->Undo();
    }
    // The pages on the form, whose controls may be undone.
    std::function<bool(const void* parent)> pageExists;

  private:
    static wxTextCtrl* Edit() { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()); }
    wxTextCtrl* Find(const void* parent, int id) const {
        if (!parent || !pageExists || !pageExists(parent)) return nullptr;
        auto* window = static_cast<wxWindow*>(const_cast<void*>(parent));
        return dynamic_cast<wxTextCtrl*>(window->FindWindow(id));
    }
};

}  // namespace

FormWindow::FormWindow(wxWindow* parent, TransactionFormView& view)
    : wxPanel(parent, wxID_ANY), view_(view) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    tabs_ = new wxNotebook(this, kTabCredit);
    auto* status = statusPanel_ = new wxPanel(this, kStatusTemplateId);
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
    // Below the pages: the help and list buttons beside the list in their place (the list
    // kind's transactions, the credit sale's line items or the long help text).
    auto* below = new wxBoxSizer(wxHORIZONTAL);
    auto* toggles = new wxBoxSizer(wxVERTICAL);
    // As narrow as the theme lets a button show its label, as tall as half the list.
    helpButton_ =
        new wxButton(this, kHelpButtonId, "?", wxDefaultPosition, wxSize(-1, 50), wxBU_EXACTFIT);
    listButton_ =
        new wxButton(this, kListButtonId, "=", wxDefaultPosition, wxSize(-1, 50), wxBU_EXACTFIT);
    toggles->Add(helpButton_, 0, wxBOTTOM, 2);
    toggles->Add(listButton_, 0);
    below->Add(toggles, 0, wxALL, 4);
    auto* lists = new wxBoxSizer(wxVERTICAL);
    for (int kind = 0; kind < 3; ++kind) {
        lists_[kind] = new TransListWindow(this, view_.m_transLists[kind]);
        lists_[kind]->SetId(kTransListIds[kind]);
        lists_[kind]->SetMinSize(wxSize(740, 115));
        lists_[kind]->Hide();
        lists->Add(lists_[kind], 1, wxEXPAND);
    }
    lineItems_ = new wxListCtrl(this, kLineItemListId, wxDefaultPosition, wxSize(740, 115),
                                wxLC_REPORT | wxLC_SINGLE_SEL);
    lineItems_->Hide();
    lists->Add(lineItems_, 1, wxEXPAND);
    helpList_ = new wxListBox(this, kHelpListId, wxDefaultPosition, wxSize(740, 115));
    helpList_->Hide();
    lists->Add(helpList_, 1, wxEXPAND);
    below->Add(lists, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 4);
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(row, 1, wxEXPAND);
    whole->Add(below, 0, wxEXPAND);
    SetSizer(whole);
    helpButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.OnShowHelp();
        ShowLists();
    });
    listButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.OnShowList();
        ShowLists();
    });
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
        ui::MemoryEdit edit;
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
    // The purchase-card detail dialogs, modal over the page window.
    view_.runLineItemDialog = [this](CTransEntryDlg&, char kind) {
        wxWindow* parent = PageWindow(view_.m_nTab);
        if (!parent) parent = this;
        if (kind == 'v')
            RunVisaLineItemDlg(parent, &view_);
        else
            RunMCLineItemDlg(parent, &view_);
    };
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &FormWindow::OnTabChanging, this);
    {
        CZOVgui32App* app = TheApp();
        const CMainFrame* frame = app ? app->MainFrame() : nullptr;
        logo_ = new CAnimationDlg(this, frame ? frame->Settings().m_strProgramDir : std::string());
        logo_->Enable();
        // A window of its own: it follows the form as the form moves and is laid out.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            PlaceLogo();
        });
        if (wxWindow* top = wxGetTopLevelParent(this); top && top != this)
            top->Bind(wxEVT_MOVE, &FormWindow::OnTopMoved, this);
    }
    // Each tab's tip: the help text of its transaction.
    tabs_->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        const int tab = tabs_->HitTest(event.GetPosition());
        if (tab == tipTab_) return;
        tipTab_ = tab;
        tabs_->SetToolTip(tab < 0 ? wxString()
                                  : Text(view_.TabTooltip(view_.CurrentListKind(), tab)));
    });
    Bind(wxEVT_CHAR_HOOK, &FormWindow::OnCharHook, this);
    view_.replayIntoEdit = [this](const WedgeFocus& edit, const std::string& text) {
        ReplayInto(edit, text);
    };
    auto edits = std::make_unique<WxEditControls>();
    edits->pageExists = [this](const void* parent) {
        for (std::size_t i = 0; i < tabs_->GetPageCount(); ++i)
            if (tabs_->GetPage(i) == parent) return true;
        return false;
    };
    edits_ = std::move(edits);
    view_.m_pEditControls = edits_.get();
    // The form's keyboard moves put the focus on the screen, and the screen's focus is the
    // form's (message 1232).
    view_.onFocusWindow = [this](ui::Window* window) {
        if (window == &view_.m_tabWindow) {
            tabs_->SetFocus();
        } else if (window == &view_.m_submitWindow || window == &view_.m_clearWindow) {
            wxButton* button = window == &view_.m_submitWindow ? submit_ : clear_;
            if (button->IsEnabled()) button->SetFocus();
        } else if (wxWindow* control = ScreenControlOf(window)) {
            control->SetFocus();
            // Once the page shows the model's values, the field's text is selected, as a
            // dialog's focus move selects it: what the clerk types next replaces it.
            const int id = control->GetId();
            CallAfter([this, id] {
                wxWindow* page = PageWindow(view_.m_nTab);
                auto* edit = page ? dynamic_cast<wxTextCtrl*>(page->FindWindow(id)) : nullptr;
                if (edit && edit == wxWindow::FindFocus()) edit->SelectAll();
            });
        }
    };
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        wxWindow* focus = wxWindow::FindFocus();
        view_.m_nFocusedButtonId =
            dynamic_cast<wxButton*>(focus) && focus->GetParent() == PageWindow(view_.m_nTab)
                ? focus->GetId()
                : 0;
        if (focus == tabs_) {
            view_.m_pFocus = &view_.m_tabWindow;
            view_.m_focusOrder.SetCurrentByIndex(0);
        } else if (focus && (focus == submit_ || focus == clear_)) {
            view_.OnUserMessage(kMsgControlFocus,
                                focus == submit_ ? &view_.m_submitWindow : &view_.m_clearWindow);
        } else if (ui::Window* model = ModelControlOf(focus)) {
            view_.OnUserMessage(kMsgControlFocus, model);
        }
    });
}

wxWindow* FormWindow::ScreenControlOf(const ui::Window* window) const {
    CPageWindow* page = view_.GetCurrentPageWindow();
    const CTransEntryDlg* dlg = view_.PageDialog(view_.GetCurrentPage());
    wxWindow* shown = PageWindow(view_.m_nTab);
    if (!page || !dlg || !shown) return nullptr;
    for (std::size_t i = 0; i < page->controls.size() && i < dlg->fields.size(); ++i)
        if (page->controls[i] == window) return shown->FindWindow(dlg->fields[i].controlId);
    return nullptr;
}

ui::Window* FormWindow::ModelControlOf(const wxWindow* control) const {
    CPageWindow* page = view_.GetCurrentPageWindow();
    const CTransEntryDlg* dlg = view_.PageDialog(view_.GetCurrentPage());
    wxWindow* shown = PageWindow(view_.m_nTab);
    if (!control || !page || !dlg || !shown || control->GetParent() != shown) return nullptr;
    for (std::size_t i = 0; i < page->controls.size() && i < dlg->fields.size(); ++i)
        if (dlg->fields[i].controlId == control->GetId()) return page->controls[i];
    return nullptr;
}

// The view (a member of the main window) is gone by now.
FormWindow::~FormWindow() {
    RemoveStationKeyFilter();
    if (wxWindow* top = wxGetTopLevelParent(this); top && top != this)
        top->Unbind(wxEVT_MOVE, &FormWindow::OnTopMoved, this);
    delete logo_;
}

wxWindow* FormWindow::PageWindow(int tab) const {
    return tab >= 0 && tab < static_cast<int>(tabs_->GetPageCount())
               ? tabs_->GetPage(static_cast<std::size_t>(tab))
               : nullptr;
}

void FormWindow::ReplayInto(const WedgeFocus& edit, const std::string& text) {
    for (std::size_t i = 0; i < tabs_->GetPageCount(); ++i) {
        if (tabs_->GetPage(i) != edit.parent) continue;
        auto* control = dynamic_cast<wxTextCtrl*>(
            tabs_->GetPage(i)->FindWindow(static_cast<int>(edit.controlId)));
        if (!control) return;
        const long last = control->GetLastPosition();
        const long from = std::min<long>(edit.selectionStart, last);
        const long to = std::clamp<long>(edit.selectionEnd, from, last);
        control->SetSelection(from, to);
        control->ShowPosition(from);
        control->Replace(from, to, Text(text));
        return;
    }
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
    // The current page's scroll and focus follow the model's when they moved (the clerk's own
    // scrolling stays until the page moves again).
    const int kind = view_.CurrentListKind();
    wxWindow* page = PageWindow(view_.m_nTab);
    CTransEntryDlg* dlg =
        kind >= 0 && kind < 3 ? view_.PageDialog(view_.GetCurrentPage()) : nullptr;
    if (!page || !dlg) return;
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(page);
        scrolled &&
        shownScroll_ != std::make_pair(static_cast<const void*>(dlg), dlg->m_nScrollPos)) {
        shownScroll_ = {dlg, dlg->m_nScrollPos};
        scrolled->Scroll(0, dlg->m_nScrollPos);
    }
    if (dlg->focusedId &&
        shownFocus_ != std::make_pair(static_cast<const void*>(dlg), dlg->focusedId)) {
        shownFocus_ = {dlg, dlg->focusedId};
        if (wxWindow* focus = page->FindWindow(dlg->focusedId)) focus->SetFocus();
    }
}

void FormWindow::OnPageText(wxCommandEvent& event) {
    event.Skip();
    auto* child = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!child) return;
    for (auto& [window, dlg] : pages_) {
        if (!dlg || child->GetParent() != window) continue;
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

namespace {

// The window the accelerators send their command to: it runs the command's handler.
class CommandTarget : public ui::ModelWindow {
  public:
    explicit CommandTarget(const CRuntimeAccelTable& table)
        : ui::ModelWindow("Form"), table_(table) {}
    ui::LResult Send(unsigned message, ui::WParam wparam, ui::LParam) override {
        if (message == ui::kWmCommand) handled = table_.Dispatch(static_cast<int>(wparam & 0xFFFF));
        return 0;
    }
    bool handled = false;

  private:
    const CRuntimeAccelTable& table_;
};

// The accelerator table's key of a toolkit key code.
int VirtualKeyOf(int code) {
    switch (code) {
        case WXK_PAGEUP:
            return 0x21;
        case WXK_PAGEDOWN:
            return 0x22;
        case WXK_END:
            return 0x23;
        case WXK_HOME:
            return 0x24;
        case WXK_LEFT:
            return 0x25;
        case WXK_UP:
            return 0x26;
        case WXK_RIGHT:
            return 0x27;
        case WXK_DOWN:
            return 0x28;
        case WXK_NUMPAD_ENTER:
            return WXK_RETURN;
        default:
            return code >= WXK_F1 && code <= WXK_F24 ? 0x70 + (code - WXK_F1) : code;
    }
}

}  // namespace

bool FormWindow::TranslateKey(int keyCode, bool alt, unsigned modifiers) {
    const int kind = view_.CurrentListKind();
    if (kind < 0 || kind > 3) return false;
    CommandTarget target(view_.m_accelerators[kind]);
    const bool done = view_.m_accelerators[kind].Translate(
        &target, {alt ? kWmSysKeyDown : ui::kWmKeyDown, static_cast<ui::WParam>(keyCode),
                  static_cast<ui::LParam>(modifiers)});
    if (done && target.handled) Rebuild();
    return done && target.handled;
}

void FormWindow::OnCharHook(wxKeyEvent& event) {
    const unsigned modifiers =
        (event.ShiftDown() ? kAccelShift : 0u) | (event.ControlDown() ? kAccelControl : 0u);
    if (TranslateKey(VirtualKeyOf(event.GetKeyCode()), event.AltDown(), modifiers)) return;
    // F1 on a field is that field's help; elsewhere it stays the help command.
    if (event.GetKeyCode() == WXK_F1 && !modifiers && !event.AltDown() && onFieldHelp) {
        wxWindow* focus = wxWindow::FindFocus();
        if (ModelControlOf(focus)) {
            onFieldHelp(focus->GetId());
            return;
        }
    }
    event.Skip();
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
                // What the clerk types goes through the page model's filters; its buttons are
                // the page's.
                CTransEntryDlg* dlg = view_.PageDialog(page);
                if (dlg) {
                    window->Bind(wxEVT_TEXT, &FormWindow::OnPageText, this);
                    window->Bind(wxEVT_COMBOBOX, &FormWindow::OnPageText, this);
                    window->Bind(wxEVT_BUTTON, [this, dlg](wxCommandEvent& event) {
                        if (event.GetId() == dlg->m_nAccountCheckId)
                            dlg->OnCheckAccount();
                        else if (event.GetId() == dlg->m_nLineItemId)
                            dlg->OnLineItems();
                        else
                            return event.Skip();
                        shownFocus_ = {nullptr, 0};
                        ShowPageState();
                    });
                }
                pages_.emplace_back(window, dlg);
                tabs_->AddPage(window, Text(text));
            }
        // The tabs are as tall as the longest page, so that no field is cut off (the page
        // scrolls only when the screen is too small for it).
        wxSize tallest;
        for (const auto& [window, dlg] : pages_) {
            wxSize extent = window->GetVirtualSize();
            for (wxWindow* child : window->GetChildren())
                extent.IncTo(
                    wxSize(child->GetRect().GetRight() + 1, child->GetRect().GetBottom() + 1));
            tallest.IncTo(extent);
        }
        // A margin as a dialog keeps, clear of the tabs' frame.
        pageExtent_ = tallest + tabs_->ConvertDialogToPixels(wxSize(4, 4));
        tabs_->SetMinSize(pages_.empty() ? wxDefaultSize : tabs_->CalcSizeFromPage(pageExtent_));
    }
    if (view_.m_nTab >= 0 && view_.m_nTab < static_cast<int>(tabs_->GetPageCount()) &&
        tabs_->GetSelection() != view_.m_nTab)
        tabs_->ChangeSelection(static_cast<std::size_t>(view_.m_nTab));
    ShowPageState();
    ShowStatus();
    ShowLists();
}

void FormWindow::ShowLists() {
    const int kind = view_.CurrentListKind();
    auto show = [](wxWindow* window, bool shown, bool enabled) {
        if (window->IsShown() != shown) window->Show(shown);
        if (window->IsThisEnabled() != enabled) window->Enable(enabled);
    };
    for (int k = 0; k < 3; ++k) {
        const auto& state = view_.m_transListStates[k];
        show(lists_[k], state.visible && !view_.m_bHelpListShown, state.enabled);
    }
    const LineItemList& items = view_.m_lineItems;
    show(lineItems_, kind == 0 && items.visible && !view_.m_bHelpListShown, items.enabled);
    std::string signature;
    for (const std::string& title : items.titles) signature += title + '\t';
    for (const auto& row : items.rows)
        for (const std::string& cell : row) signature += '\n' + cell;
    if (signature != shownLineItems_) {
        shownLineItems_ = signature;
        lineItems_->ClearAll();
        for (std::size_t c = 0; c < items.titles.size(); ++c)
            lineItems_->AppendColumn(Text(items.titles[c]), wxLIST_FORMAT_LEFT,
                                     c < items.widths.size() ? items.widths[c] : 80);
        for (std::size_t r = 0; r < items.rows.size(); ++r) {
            const long at = lineItems_->InsertItem(static_cast<long>(r), Text(items.Cell(r, 0)));
            for (std::size_t c = 1; c < items.titles.size(); ++c)
                lineItems_->SetItem(at, static_cast<int>(c), Text(items.Cell(r, c)));
        }
    }
    show(helpList_, view_.m_bHelpListShown, view_.m_bHelpListShown);
    wxArrayString help;
    for (const std::string& line : view_.HelpLines()) help.Add(Text(line));
    if (helpList_->GetStrings() != help) helpList_->Set(help);
    show(helpButton_, view_.m_helpButton.visible, view_.m_helpButton.enabled);
    show(listButton_, view_.m_listButton.visible, view_.m_listButton.enabled);
    Layout();
    if (logo_->IsShown()) PlaceLogo();
}

wxSize FormWindow::PageShortfall() const {
    if (tabs_->GetPageCount() == 0) return {0, 0};
    const wxSize shown = tabs_->GetPage(0)->GetClientSize();
    return {std::max(0, pageExtent_.x - shown.x), std::max(0, pageExtent_.y - shown.y)};
}

void FormWindow::OnTopMoved(wxMoveEvent& event) {
    event.Skip();
    PlaceLogo();
}

void FormWindow::PlaceLogo() {
    if (!ui::ScreenPlaceKnown(*this)) return;
    logo_->Move(statusPanel_->GetScreenPosition() + wxPoint(150, 7));
}

void FormWindow::ShowStatus() {
    if (logo_->IsShown() != view_.m_logo.visible) {
        logo_->Show(view_.m_logo.visible);
        if (view_.m_logo.visible) PlaceLogo();
    }
    const CStatusDlg& s = view_.m_status;
    const std::string texts[4] = {s.m_strLine1, s.m_strCaption, s.m_strLine3, s.m_strLine4};
    for (int i = 0; i < 4; ++i) lines_[i]->SetLabel(Text(texts[i]));
    log_->ChangeValue(Text(s.m_strLog));
}

std::string FormWindow::StatusLine(int n) const {
    return n >= 0 && n < 4 ? std::string(lines_[n]->GetLabel().utf8_str()) : std::string();
}

std::string FormWindow::LogText() const { return std::string(log_->GetValue().utf8_str()); }


}  // namespace station
