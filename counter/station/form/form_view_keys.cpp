// The form worked from the keyboard: its accelerator commands, focus and scroll moves, Enter,
// the focus messages, context help, tab tips, the transaction lookup and the Edit menu.
#include "common/help_text.h"
#include "form/form_keys.h"
#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

CMainFrame* Frame() {
    CZOVgui32App* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

bool PasswordGiven(int commandId) {
    CMainFrame* frame = Frame();
    return !frame || frame->CheckFeaturePassword(commandId);
}

bool IsButton(const ui::Window* window) { return IsWindowClass(window, kClassButton); }

}  // namespace

namespace {

// The tab control of the current list kind, the installments' one included.
FormTabControl* ShownTabs(TransactionFormView* view) {
    return view->CurrentListKind() == 3 ? &view->m_tabs[3] : view->GetCurrentTabControl();
}

}  // namespace

bool FormFixedWindow::IsEnabled() const {
    switch (which_) {
        case kTabs: {
            const FormTabControl* tabs = ShownTabs(view_);
            return tabs && tabs->enabled;
        }
        case kClear:
            return view_->m_clear.enabled;
        case kSubmit:
            return view_->m_submit.enabled;
    }
    return false;
}

void FormFixedWindow::Enable(bool enable) {
    if (which_ == kClear) view_->m_clear.enabled = enable;
    if (which_ == kSubmit) view_->m_submit.enabled = enable;
    if (which_ == kTabs)
        if (FormTabControl* tabs = ShownTabs(view_)) tabs->enabled = enable;
}

bool FormFixedWindow::IsVisible() const {
    switch (which_) {
        case kTabs: {
            const FormTabControl* tabs = ShownTabs(view_);
            return tabs && tabs->visible;
        }
        case kClear:
            return view_->m_clear.visible;
        case kSubmit:
            return view_->m_submit.visible;
    }
    return false;
}

void TransactionFormView::FocusWindow(ui::Window* window) {
    if (!window) return;
    window->SetFocus();
    m_pFocus = window;
    if (onFocusWindow) onFocusWindow(window);
}

void TransactionFormView::SyncPageControls() {
    CTransEntryDlg* dlg = PageDialog(GetCurrentPage());
    CPageWindow* page = GetCurrentPageWindow();
    if (!dlg || !page) return;
    // The page window's controls and the focus order's stops are in field order.
    for (std::size_t i = 0; i < dlg->fields.size() && i < page->controls.size(); ++i)
        if (const PageControl* control = dlg->Control(dlg->fields[i].controlId)) {
            page->controls[i]->enabled = control->enabled;
            page->controls[i]->visible = control->visible;
        }
}

bool TransactionFormView::OnAcceleratorCommand(int id) {
    using namespace keys;
    switch (id) {
        case cmd::kCredit:
        case cmd::kDebit:
        case cmd::kCheck:
            if (m_pageSets[id - cmd::kCredit] && PasswordGiven(id))
                SelectListKind(id - cmd::kCredit);
            return true;
        case cmd::kFourth:
            if (m_pageSets[0] && PasswordGiven(id)) SelectListKind(3);
            return true;
        case kBatchReviewCommand:
            if (m_nListKind == 0 && PasswordGiven(id)) OnFindTransaction();
            return true;
        case kCheckOutPickCommand:
            if (m_nListKind == 0 && m_bBookToShipEnabled && PasswordGiven(id)) OnBookToShip();
            return true;
        case cmd::kMerchantPopup:
            if (CMainFrame* frame = Frame(); frame && frame->Settings().m_bMultiMerchant)
                frame->ShowMerchantMenu();
            return true;
        case kDemoAccount:
            OnDemoAccount();
            return true;
        case kSubmit:
            OnSubmit();
            return true;
        case kClear:
            OnClear();
            return true;
        case kPreviousTab:
        case kNextTab:
            MoveTab(id == kNextTab);
            return true;
        case kNextField:
        case kPreviousField:
            MoveField(id == kNextField);
            return true;
        case kUp:
        case kDown:
            MoveUpDown(id == kUp);
            return true;
        case kPageUp:
            ScrollPage(kSbPageUp);
            return true;
        case kPageDown:
            ScrollPage(kSbPageDown);
            return true;
        case kTop:
            ScrollPage(kSbTop);
            return true;
        case kBottom:
            ScrollPage(kSbBottom);
            return true;
        case kEnter:
            return OnEnterKey();
        case kEditCopy:
        case kEditCut:
        case kEditPaste:
        case kEditUndo:
            if (EditCommandEnabled(id)) OnEditCommand(id);
            return true;
        default:
            return false;
    }
}

void TransactionFormView::MoveTab(bool next) {
    if (m_nListKind == 3) {
        if (m_pFocus != &m_tabWindow) return;
        const int wanted = m_nInstallmentTab + (next ? 1 : -1);
        if (wanted < 0 || wanted > 1) return;
        OnInstallmentTabSelChange(wanted);
        FocusWindow(&m_tabWindow);
        return;
    }
    FormTabControl* tabs = GetCurrentTabControl();
    if (!tabs || m_pFocus != &m_tabWindow) return;
    const int wanted = m_nTab + (next ? 1 : -1);
    if (wanted < 0 || wanted >= static_cast<int>(tabs->tabs.size())) return;
    OnTabSelChange(wanted);
    RebuildFocusOrder();
    FocusWindow(&m_tabWindow);
    m_focusOrder.SetCurrentByIndex(0);
}

void TransactionFormView::MoveField(bool next) {
    SyncPageControls();
    const int count = m_focusOrder.GetCount();
    if (count == 0) return;
    const int before = m_focusOrder.IndexOf(m_pFocus);
    m_focusOrder.SetCurrentByIndex(before);
    ui::Window* target = next ? m_focusOrder.Next() : m_focusOrder.Previous();
    if (!target) return;
    FocusWindow(target);
    CTransEntryDlg* dlg = PageDialog(GetCurrentPage());
    if (!dlg) return;
    const int after = m_focusOrder.CurrentIndex();
    if (next && before == count - 1 && after < before) dlg->DoVScroll(kSbTop);
    if (!next && before == count - 2 && after < before) dlg->DoVScroll(kSbBottom);
    CPageWindow* page = GetCurrentPageWindow();
    if (!page ||
        std::find(page->controls.begin(), page->controls.end(), target) == page->controls.end())
        return;
    const ui::Rect r = target->ScreenRect();
    const int pageHeight = dlg->dialogUnitsToPixelsY(kPageMinHeight);
    if (next &&
        dlg->dialogUnitsToPixelsY(r.bottom) - dlg->m_nScrollPos > pageHeight - keys::kScrollMargin)
        dlg->DoVScroll(kSbPageDown);
    if (!next && dlg->dialogUnitsToPixelsY(r.top) - dlg->m_nScrollPos < keys::kScrollMargin)
        dlg->DoVScroll(kSbPageUp);
}

void TransactionFormView::MoveUpDown(bool up) {
    ui::Window* focus = m_pFocus;
    const int at = m_focusOrder.IndexOf(focus);
    const bool inOrder = focus && at < m_focusOrder.GetCount() && m_focusOrder.GetCount() > 0;
    if (inOrder && IsButton(focus)) {
        m_focusOrder.SetCurrentByIndex(at);
        if (up) {
            if (focus->Style() & ui::kWsGroup) return;
            if (ui::Window* w = m_focusOrder.PreviousInGroup(); w && w->IsEnabled()) FocusWindow(w);
        } else if (ui::Window* w = m_focusOrder.NextInGroup(); w && w->IsEnabled()) {
            FocusWindow(w);
        }
        return;
    }
    ScrollPage(up ? kSbLineUp : kSbLineDown);
}

bool TransactionFormView::FocusInPage() const {
    if (m_pFocus == &m_tabWindow) return true;
    const CPageWindow* page = const_cast<TransactionFormView*>(this)->GetCurrentPageWindow();
    return page && m_pFocus &&
           std::find(page->controls.begin(), page->controls.end(), m_pFocus) !=
               page->controls.end();
}

bool TransactionFormView::ScrollPage(int code) {
    if (!FocusInPage()) return false;
    CTransEntryDlg* dlg = PageDialog(GetCurrentPage());
    if (!dlg) return false;
    dlg->DoVScroll(code);
    return true;
}

bool TransactionFormView::OnEnterKey() {
    if (m_pFocus == &m_submitWindow) {
        OnSubmit();
        return true;
    }
    if (m_pFocus == &m_clearWindow) {
        OnClear();
        return true;
    }
    // The page's default button (the account check) and its second action (the line items).
    CTransEntryDlg* dlg = PageDialog(GetCurrentPage());
    const PageControl* button = dlg ? dlg->Control(m_nFocusedButtonId) : nullptr;
    if (!button || !button->enabled) return false;
    if (m_nFocusedButtonId == dlg->m_nAccountCheckId) {
        dlg->OnCheckAccount();
        dlg->DoVScroll(kSbTop);
        RebuildFocusOrder();
        m_focusOrder.SetCurrentByIndex(0);
        return true;
    }
    if (m_nFocusedButtonId == dlg->m_nLineItemId) {
        dlg->OnLineItems();
        return true;
    }
    return false;
}

ui::LResult TransactionFormView::OnUserMessage(unsigned message, ui::Window* window) {
    if (message == keys::kMsgFocusTabs) {
        RebuildFocusOrder();
        FocusWindow(&m_tabWindow);
        m_focusOrder.SetCurrentByIndex(0);
        return 1;
    }
    if (message == kMsgControlFocus) {
        if (!window || IsComboBox(window) || m_focusOrder.GetCount() == 0) return 0;
        m_focusOrder.SetCurrentByWindow(window);
        m_pFocus = window;
        return 1;
    }
    return 0;
}

void TransactionFormView::OnTransactionLookup() {
    if (m_nListKind != 0) return;
    PendingView::OnViewCommand(kFindSettledCommand);
}

void TransactionFormView::OnActivateView() {
    PendingView::OnActivateView();
    m_bActivated = true;
    Repaint();
}

void TransactionFormView::ShowHelpLines(const std::vector<std::string>& lines) {
    if (!m_listButton.enabled) return;
    PendingView::ShowHelpLines(lines);
}

void TransactionFormView::OnContextHelp(int id) {
    if (!m_listButton.enabled) return;
    const CMainFrame* frame = Frame();
    if (!frame || !frame->Settings().m_bHelpPane || id == kEmptyHelpPane) {
        PendingView::ShowHelpLines({});
        return;
    }
    PendingView::ShowHelpLines(
        CHelpText::SplitLines(CHelpText(GetResourceModuleName(), this).GetHelpText(id)));
}

std::string TransactionFormView::TabTooltip(int listKind, int tab) const {
    const CHelpText help(GetResourceModuleName(), this);
    if (listKind == 3)
        return CHelpText::GetFirstLine(
            help.GetMessageText(CHelpText::MapPageTipId(tab == 1 ? 1 : 0)));
    if (listKind < 0 || listKind > 2) return {};
    const FormTabControl& tabs = m_tabs[listKind];
    if (tab < 0 || tab >= static_cast<int>(tabs.tabs.size()) ||
        !tabs.tabs[static_cast<std::size_t>(tab)].second)
        return keys::kNoTooltip;
    const std::string text = CHelpText::GetFirstLine(help.GetMessageText(
        help.FindTransactionDefId(tabs.tabs[static_cast<std::size_t>(tab)].second->m_strCode)));
    return text.empty() ? keys::kNoTooltip : text;
}

bool TransactionFormView::EditCommandEnabled(int id) const {
    const EditControls* edit = m_pEditControls;
    if (!edit) return false;
    switch (id) {
        case keys::kEditCopy:
        case keys::kEditCut:
            return edit->FocusIsEdit() && edit->FocusHasSelection();
        case keys::kEditPaste:
            return edit->FocusIsEdit() && !edit->FocusReadOnly() && edit->ClipboardHasText();
        case keys::kEditUndo: {
            if (m_nListKind < 0 || m_nListKind > 3) return false;
            const UndoTarget& t = m_undoTargets[m_nListKind];
            return t.controlId && edit->CanUndo(t.parent, t.controlId);
        }
        default:
            return false;
    }
}

void TransactionFormView::OnEditCommand(int id) {
    EditControls* edit = m_pEditControls;
    if (!edit) return;
    if (id == keys::kEditUndo) {
        if (!EditCommandEnabled(id)) return;
        const UndoTarget& t = m_undoTargets[m_nListKind];
        edit->Undo(t.parent, t.controlId);
        return;
    }
    if (!edit->FocusIsEdit()) return;
    if ((id == keys::kEditCut || id == keys::kEditPaste) && m_nListKind >= 0 && m_nListKind <= 3)
        m_undoTargets[m_nListKind] = {edit->FocusId(), edit->FocusParent()};
    edit->SendToFocus(id);
}

}  // namespace station
