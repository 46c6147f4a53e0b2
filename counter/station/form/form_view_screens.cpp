// The transaction form's screens, list kinds, tabs, accelerators and status lines.
#include <algorithm>
#include <cctype>

#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/passwords.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/resource_module.h"

namespace station {
namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

CMainFrame* Frame() {
    CZOVgui32App* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

// The frame's keyboard commands: resource 10 of the resource library, little-endian 16-bit
// flags, key and command per entry.
std::vector<AccelEntry> FrameAccelerators() {
    std::vector<AccelEntry> entries;
    const win32::ResourceModule* module = win32::find_module(kResourceModuleName);
    if (!module) return entries;
    const std::optional<std::string> data = module->data(kFrameAcceleratorResource);
    if (!data) return entries;
    auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>((*data)[at]) |
                                          static_cast<unsigned char>((*data)[at + 1]) << 8);
    };
    for (std::size_t at = 0; at + 6 <= data->size(); at += 6)
        entries.push_back({static_cast<std::uint8_t>(word(at)), word(at + 2), word(at + 4)});
    return entries;
}

void SendAccelerators(ui::Window* window, CPageAccelerators* accelerators) {
    if (window) window->Send(kMsgPageAccelerators, 0, reinterpret_cast<ui::LParam>(accelerators));
}

}  // namespace

// Screens.

CPageSet* TransactionFormView::GetPageSet(int listKind) const {
    return listKind >= 0 && listKind < 3 ? m_pageSets[listKind].get() : nullptr;
}

bool TransactionFormView::HasPages(int listKind) const {
    return listKind >= 0 && listKind < 3 && m_pageSets[listKind] && !m_tabs[listKind].tabs.empty();
}

void TransactionFormView::SetScreenKeys(const ScreenKeys& keys, int previousTaxInclusive) {
    PendingView::SetScreenKeys(keys, previousTaxInclusive);
    if (keys == m_keys) return;
    DestroyTransactionScreens();
    m_keys = keys;
    if (!BuildTransactionScreens()) return;
    m_bScreensBuilt = true;
    SetupListColumns();
    if (!m_bStatusCreated) {
        m_status.OnInitDialog();
        m_bStatusCreated = true;
    }
    m_status.SetModeText(m_keys[0]);
    UpdateModeLines();
    m_statusWindow = {true, true};
    m_helpButton = {true, true};
    m_listButton = {true, false};
    for (int kind = 0; kind < 3; ++kind)
        if (!m_tabs[kind].tabs.empty()) {
            SelectListKind(kind);
            HandAcceleratorToFixedControls(kind);
            break;
        }
    if (m_pageSets[0]) {
        std::string letters;
        std::map<std::string, std::string> tabs;
        std::vector<TransactionTemplate> names(2);
        names[0].name = Upper(S(kInstallmentTab0)), names[1].name = Upper(S(kInstallmentTab1));
        AssignButtonMnemonics(names, letters, tabs);
        FormTabControl& installments = m_tabs[3];
        if (installments.tabs.empty())
            for (unsigned id : {kInstallmentTab0, kInstallmentTab1}) {
                const auto it = tabs.find(Upper(S(id)));
                installments.tabs.emplace_back(it == tabs.end() ? S(id) : it->second, nullptr);
            }
        InstallInstallmentAccelerators(3, letters);
        if (!PendingView::installments) {
            PendingView::installments = std::make_unique<CInstallmentsForm>(nullptr, this);
            PendingView::installments->onTabSelected = [this](int tab) {
                OnInstallmentTabSelChange(tab);
            };
        }
        PendingView::installments->CreatePages();
    }
    UpdateStatusCaption();
    m_status.Redraw();
    if (onFormChanged) onFormChanged();
}

bool TransactionFormView::BuildTransactionScreens() {
    const CZOVgui32App* app = TheApp();
    const bool taxInclusive = app && app->m_bTaxInclusive == 1;
    m_bLineItemCapable = false;
    bool anyQuery = false, sawC4 = false, sawCO = false;
    for (int kind = 0; kind < 3; ++kind) {
        const TemplateQuery q = TemplateQueryFor(kind, m_keys);
        if (q.processorKey == '-') continue;
        std::vector<TransactionTemplate> templates;
        if (LoadScreenTemplates(q.paymentKind, q.processorKey, q.industryKey, q.level, templates) !=
            0)
            continue;
        anyQuery = true;
        m_pageSets[kind] = std::make_unique<CPageSet>();
        if (kind == 0)
            m_bLineItemCapable = m_keys[0] == '3' || m_keys[0] == 'P' || m_keys[0] == 'Q';
        std::string letters;
        std::map<std::string, std::string> tabTexts;
        AssignButtonMnemonics(templates, letters, tabTexts);
        BuildScreenPageSet(*m_pageSets[kind], kind, m_keys, taxInclusive, templates, tabTexts,
                           m_tabs[kind]);
        for (const auto& page : m_pageSets[kind]->m_arrTransactions) {
            if (!page->m_bDisplay || !page->m_pPage || m_pageDialogs.count(page->m_pPage.get()))
                continue;
            auto dlg = std::make_unique<CTransEntryDlg>(*page, this);
            dlg->m_bShared = page->m_pPage->shared;
            CDlgTemplateBuilder builder;
            builder.BuildAndCreate(*dlg,
                                   [&](const ui::DialogDescription& d) { dlg->description = d; });
            dlg->OnInitDialog();
            m_nNextButtonId++;
            m_pageDialogs[page->m_pPage.get()] = std::move(dlg);
        }
        for (const auto& page : m_pageSets[kind]->m_arrTransactions) {
            sawC4 = sawC4 || (kind == 0 && page->m_strCode == "C4");
            sawCO = sawCO || (kind == 0 && page->m_strCode == "CO");
        }
        InstallPageAccelerators(kind, letters);
    }
    m_bBookToShipEnabled = sawC4 && sawCO;
    UpdateMenusForScreenKeys(m_menus, m_keys, m_inventoryPopup);
    return anyQuery;
}

void TransactionFormView::DestroyTransactionScreens() {
    m_pageDialogs.clear();
    for (int kind = 0; kind < 3; ++kind) {
        m_pageSets[kind].reset();
        m_tabs[kind].tabs.clear();
        m_tabs[kind].selected = -1;
    }
    for (FormTabControl& tabs : m_tabs) tabs.visible = tabs.enabled = false;
    for (FixedControl& list : m_transListStates) list = {};
    m_lineItems.visible = m_lineItems.enabled = false;
    m_helpButton = m_listButton = m_statusWindow = {};
    m_bHelpListShown = false;
    m_nTab = m_nListKind = -1;
    m_nNextFieldId = kFirstFieldId, m_nNextButtonId = kFirstButtonId;
    m_bScreensBuilt = false;
}

void TransactionFormView::ClearCurrentPage() {
    if (m_nListKind >= 0 && m_nListKind < 3) {
        if (CTransEntryDlg* dlg = PageDialog(GetCurrentPage())) dlg->ClearFields();
    }
    if (m_nListKind == 3 && installments && installments->entry) installments->entry->ClearForm();
    SetFormLocked(false);
}

CTransEntryDlg* TransactionFormView::PageDialog(const CTransactionDef* page) const {
    if (!page || !page->m_pPage) return nullptr;
    const auto it = m_pageDialogs.find(page->m_pPage.get());
    return it == m_pageDialogs.end() ? nullptr : it->second.get();
}

void TransactionFormView::ShowAddressFields(bool show) {
    if (!m_pageSets[0]) return;
    for (const auto& page : m_pageSets[0]->m_arrTransactions)
        if (CTransEntryDlg* dlg = PageDialog(page.get()); dlg && dlg->m_pPage == page.get())
            dlg->ShowAddressFields(show);
}

void TransactionFormView::RefreshClerkCombos(int listKind) {
    if (listKind == 3 && PendingView::installments && PendingView::installments->entry)
        PendingView::installments->entry->RefillClerks();
    if (listKind < 0 || listKind > 2) return;
    for (const auto& tab : m_tabs[listKind].tabs)
        if (CTransEntryDlg* dlg = PageDialog(tab.second); dlg && dlg->m_pPage == tab.second)
            dlg->FillClerkCombo();
}

void TransactionFormView::RefreshClerkCombos() {
    for (int listKind = 0; listKind <= 3; ++listKind) RefreshClerkCombos(listKind);
}

void TransactionFormView::RefreshCustomerCombos() {
    for (int listKind = 0; listKind <= 2; ++listKind) RefreshCustomerCombos(listKind);
}

void TransactionFormView::RefreshVatCombos(int listKind) {
    if (listKind < 0 || listKind > 2) return;
    for (const auto& tab : m_tabs[listKind].tabs)
        if (CTransEntryDlg* dlg = PageDialog(tab.second); dlg && dlg->m_pPage == tab.second)
            dlg->FillVatCombo();
}

void TransactionFormView::RefreshCustomerCombos(int listKind) {
    if (listKind < 0 || listKind > 2) return;
    for (const auto& tab : m_tabs[listKind].tabs)
        if (CTransEntryDlg* dlg = PageDialog(tab.second); dlg && dlg->m_pPage == tab.second)
            dlg->FillCustomerCombo();
}

std::string TransactionFormView::GetFieldCodeForControl(int controlId) const {
    if (m_nListKind < 0 || m_nListKind > 2) return {};
    for (const auto& tab : m_tabs[m_nListKind].tabs)
        if (const CTransEntryDlg* dlg = PageDialog(tab.second))
            for (const PageField& field : dlg->fields)
                if (field.def->m_bDisplay &&
                    (field.labelId == controlId || field.controlId == controlId))
                    return field.def->m_strCode;
    return {};
}

std::string TransactionFormView::GetTransactionCodeForButton(int buttonId) const {
    if (m_nListKind < 0 || m_nListKind > 2) return {};
    for (const auto& tab : m_tabs[m_nListKind].tabs)
        if (tab.second && tab.second->m_nTabIndex == buttonId) return tab.second->m_strCode;
    return {};
}

int TransactionFormView::GetFixedHelpId(int controlId) const {
    constexpr int kFixedHelp[3] = {-6, -7, -5}, kNoTooltip = 17207;
    if (m_nListKind >= 0 && m_nListKind < 3)
        for (const auto& tab : m_tabs[m_nListKind].tabs)
            if (tab.second && tab.second->m_pPage)
                for (int i = 0; i < 3; ++i)
                    if (tab.second->m_pPage->fixedIds[i] == controlId) return kFixedHelp[i];
    return kNoTooltip;
}

// The spine.

void TransactionFormView::OnInitialUpdate() {
    if (CZOVgui32App* app = TheApp(); app && app->MainFrame()) {
        CMainFrame& frame = *app->MainFrame();
        frame.AttachView(this);
        frame.LoadSettings();
        if (!frame.Settings().m_strCardReaderPort.empty()) frame.StartCardReader();
    }
    m_logo = {true, true};
}

void TransactionFormView::SelectListKind(int n) {
    if (n == m_nListKind || n == -1) return;
    if (n == 3 ? !m_pageSets[0] : (n < 0 || n > 2 || !m_pageSets[n])) return;
    if (m_nListKind == 3) {
        m_tabs[3].visible = m_tabs[3].enabled = false;
    } else if (m_nListKind >= 0) {
        m_tabs[m_nListKind].visible = m_tabs[m_nListKind].enabled = false;
        if (CTransEntryDlg* old = PageDialog(GetCurrentPage())) old->ShowPage(false);
        m_transListStates[m_nListKind] = {};
    }
    if (n == 3) {
        m_submit = m_clear = {};
        m_logo.visible = false;
        m_statusWindow.visible = false;
        m_tabs[3].selected = 0;
        m_tabs[3].visible = m_tabs[3].enabled = true;
        m_nInstallmentTab = 0;
    } else {
        m_submit = m_clear = {true, true};
        m_logo.visible = true;
        m_statusWindow.visible = true;
        FormTabControl& tabs = m_tabs[n];
        tabs.selected = tabs.tabs.empty() ? -1 : 0;
        tabs.visible = tabs.enabled = true;
        if (CTransactionDef* page = tabs.tabs.empty() ? nullptr : tabs.tabs[0].second)
            if (CTransEntryDlg* dlg = PageDialog(page)) dlg->ShowPage(true, page);
        if (CTransactionDef* page = tabs.tabs.empty() ? nullptr : tabs.tabs[0].second)
            if (page->m_pPage)
                for (CRunTimeControl* control : page->m_pPage->controls)
                    HandAcceleratorToChild(control, &m_accelerators[n]);
        m_transListStates[n] = {true, true};
        m_transLists[n].RefreshFiles(false);
        if (n == 1)
            if (CMainFrame* frame = Frame())
                frame->ChangeSettings([](StationSettings& s) { s.m_bOffLineMode = false; });
    }
    m_nListKind = n;
    m_nTab = 0;
    RebuildFocusOrder();
    if (CMainFrame* frame = Frame()) frame->SetStatusIndicator(0);
    RedrawStatusWindow();
    if (n < 3) {
        RefreshClerkCombos(n);
        RefreshVatCombos(n);
        RefreshCustomerCombos(n);
    }
    m_strFormTitle = S(kFormTitleBase + static_cast<unsigned>(n));
    SetFormLocked(false);
    if (onFormChanged) onFormChanged();
}

void TransactionFormView::OnTabSelChange(int newTab) {
    if (m_nListKind < 0 || m_nListKind > 2) return;
    FormTabControl& tabs = m_tabs[m_nListKind];
    if (newTab < 0 || newTab >= static_cast<int>(tabs.tabs.size())) return;
    CTransactionDef* page = tabs.tabs[static_cast<std::size_t>(newTab)].second;
    if (page && !CheckNamedPassword(page->m_strCode, page->m_strName)) {
        tabs.selected = m_nTab;
        return;
    }
    if (CTransEntryDlg* old = PageDialog(GetCurrentPage())) old->ShowPage(false);
    tabs.selected = newTab;
    m_nTab = newTab;
    if (CTransEntryDlg* dlg = PageDialog(page)) dlg->ShowPage(true, page);
    if (page && page->m_pPage)
        for (CRunTimeControl* control : page->m_pPage->controls)
            HandAcceleratorToChild(control, &m_accelerators[m_nListKind]);
    m_status.ClearMessages();
    RebuildFocusOrder();
    SetFormLocked(false);
    if (onFormChanged) onFormChanged();
    if (!page || !page->m_bFollowUp) return;
    if (onOpenBatchReview) {
        onOpenBatchReview(kPickReferenceCaption);
        return;
    }
    // The pick request: the stored transaction this page works on.
    CListTransaction pick;
    pick.m_strColumn0 = S(kPickReferenceCaption);
    pick.m_pTransaction = page;
    OpenBatchReview(&pick);
}

void TransactionFormView::OnInstallmentTabSelChange(int newTab) {
    if (m_nListKind != 3 || newTab < 0 || newTab > 1) return;
    m_nInstallmentTab = newTab;
    m_tabs[3].selected = newTab;
    if (installments) installments->OnInstallmentTabChange(newTab);
    RebuildFocusOrder();
    SetFormLocked(false);
}

void TransactionFormView::OnClear() {
    if (m_nListKind == 3) {
        SetFormLocked(false);
        return;
    }
    if (m_nListKind < 0) return;
    if (CTransEntryDlg* dlg = PageDialog(GetCurrentPage())) {
        dlg->ClearFields();
        dlg->DoVScroll(kSbTop);
    }
    m_status.ClearMessages();
    SetFormLocked(false);
    m_submit.enabled = true;
    m_submission.answered = false;
    RebuildFocusOrder();
    m_focusOrder.SetCurrentByIndex(0);
}

void TransactionFormView::OnShowList() {
    m_bHelpListShown = false;
    m_listButton.enabled = false;
    m_helpButton.enabled = true;
    if (m_nListKind == 0) {
        CTransEntryDlg* dlg = PageDialog(GetCurrentPage());
        const PageControl* button = dlg ? dlg->Control(dlg->m_nLineItemId) : nullptr;
        if (m_bLineItemCapable && button && button->enabled)
            m_lineItems.visible = true;
        else
            m_transListStates[0].visible = true;
    } else if (m_nListKind == 1 || m_nListKind == 2) {
        m_transListStates[m_nListKind].visible = true;
    }
}

void TransactionFormView::OnShowHelp() {
    m_bHelpListShown = true;
    m_helpButton.enabled = false;
    m_listButton.enabled = true;
    if (m_nListKind >= 0 && m_nListKind < 3) m_transListStates[m_nListKind].visible = false;
    if (m_nListKind == 0 && m_bLineItemCapable) m_lineItems.visible = false;
}

void TransactionFormView::SetupListColumns() {
    for (int kind = 0; kind < 3; ++kind) m_transLists[kind].SetupColumns(kind, this);
}

void TransactionFormView::RefreshCurrentList() {
    if (m_nListKind < 0 || m_nListKind > 2) return;
    CTransListCtrl& list = m_transLists[m_nListKind];
    const int reloads = list.Reloads();
    list.RefreshFiles(false);
    // The names are the same but a record was stored: read the files again.
    if (list.Reloads() == reloads) list.ReloadRows();
}

void TransactionFormView::OnDestroy() {
    SaveInstallmentFile();
    DestroyTransactionScreens();
    m_statusWindow = {};
    m_logo = {};
    for (CRuntimeAccelTable& table : m_accelerators) table.Destroy();
}

// Mnemonics and accelerators.

void TransactionFormView::AssignButtonMnemonics(const std::vector<TransactionTemplate>& templates,
                                                std::string& letters,
                                                std::map<std::string, std::string>& tabTexts) {
    std::vector<std::pair<std::string, bool>> names;
    for (const TransactionTemplate& t : templates) names.emplace_back(t.name, t.display);
    station::AssignButtonMnemonics(names, menuBarTexts, letters, tabTexts);
}

void TransactionFormView::BuildPageAccelerators(int listKind, const std::string& letters) {
    if (listKind < 0 || listKind > 3) return;
    std::vector<AccelEntry> entries = FrameAccelerators();
    for (std::size_t n = 0; n < letters.size(); ++n) {
        if (letters[n] == ' ') continue;
        entries.push_back(
            {static_cast<std::uint8_t>(kAccelVirtKey | kAccelAlt),
             static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(letters[n]))),
             static_cast<std::uint16_t>(kTabCommandBase + static_cast<int>(n))});
    }
    std::vector<AccelHandler> handlers(entries.size(),
                                       [this](int id) { return OnTransactionAccelerator(id); });
    m_accelerators[listKind].Destroy();
    m_accelerators[listKind] = CRuntimeAccelTable();
    m_accelerators[listKind].Create(entries.data(), handlers.data(),
                                    static_cast<int>(entries.size()));
}

void TransactionFormView::InstallPageAccelerators(int listKind, const std::string& letters) {
    BuildPageAccelerators(listKind, letters);
    if (listKind < 0 || listKind > 2 || !m_pageSets[listKind]) return;
    for (const auto& page : m_pageSets[listKind]->m_arrTransactions)
        if (page->m_bDisplay && page->m_pPage)
            for (CRunTimeControl* control : page->m_pPage->controls)
                HandAcceleratorToChild(control, &m_accelerators[listKind]);
    HandAcceleratorToFixedControls(listKind);
}

void TransactionFormView::InstallInstallmentAccelerators(int listKind, const std::string& letters) {
    BuildPageAccelerators(listKind, letters);
    HandAcceleratorToFixedControls(listKind);
}

bool TransactionFormView::HandAcceleratorToChild(ui::Window* window,
                                                 CPageAccelerators* accelerators) {
    if (!window) return true;
    const bool enabled = window->IsEnabled();
    window->Enable(true);
    if (IsComboBox(window))
        for (ui::Window* child : window->Children()) {
            const bool childEnabled = child->IsEnabled();
            child->Enable(true);
            SendAccelerators(child, accelerators);
            child->Enable(childEnabled);
        }
    SendAccelerators(window, accelerators);
    window->Enable(enabled);
    return true;
}

void TransactionFormView::HandAcceleratorToFixedControls(int listKind) {
    if (listKind < 0 || listKind > 3) return;
    m_pFixedAccelerators = &m_accelerators[listKind];
    for (ui::Window* control : fixedControls) SendAccelerators(control, m_pFixedAccelerators);
}

int TransactionFormView::OnTransactionAccelerator(int commandId) {
    if (commandId >= kTabCommandBase && commandId <= kTabCommandLast)
        return SelectTab(commandId - kTabCommandBase) ? 1 : 0;
    if (onAcceleratorCommand) return onAcceleratorCommand(commandId) ? 1 : 0;
    return OnAcceleratorCommand(commandId) ? 1 : 0;
}

// Navigation and status lines.

void TransactionFormView::UpdateModeLines() {
    const CMainFrame* frame = Frame();
    std::vector<std::string> texts;
    if (frame && frame->Settings().m_bTrainingMode) texts.push_back(S(kTrainingLine));
    texts.push_back(S(frame && frame->Settings().m_bOffLineMode ? kGroupOnLine : kGroupOffLine));
    if (frame && frame->Settings().m_bMultiUser) texts.push_back(S(kMultiUserLine));
    if (m_bFormLocked) texts.push_back(S(kLockedLine));
    std::string line3, line4;
    for (std::size_t i = 0; i < texts.size(); ++i) (i < 2 ? line3 : line4) += texts[i];
    m_status.SetModeLines(line3, line4);
}

void TransactionFormView::UpdateStatusCaption() {
    const CMainFrame* frame = Frame();
    if (frame && frame->Settings().m_bMultiMerchant)
        m_status.SetCaption(frame->Settings().m_strMerchantName);
    else
        m_status.SetCaption(m_record.m_nKind >= 0 ? m_record.m_strHeader[1] : std::string());
}

void TransactionFormView::SetFormLocked(bool locked) {
    m_bFormLocked = locked;
    if (locked) {
        m_submit.enabled = m_clear.enabled = false;
    } else if (m_nListKind != 3) {
        m_submit.enabled = m_clear.enabled = true;
        m_status.ClearMessages();
    }
    UpdateModeLines();
}

void TransactionFormView::RedrawStatusWindow() { m_status.Redraw(); }

void TransactionFormView::RedrawCurrentPage() { Repaint(); }

FormTabControl* TransactionFormView::GetCurrentTabControl() {
    return m_nListKind >= 0 && m_nListKind < 3 ? &m_tabs[m_nListKind] : nullptr;
}

CTransactionDef* TransactionFormView::GetCurrentPage() {
    FormTabControl* tabs = GetCurrentTabControl();
    if (!tabs || m_nTab < 0 || m_nTab >= static_cast<int>(tabs->tabs.size())) return nullptr;
    return tabs->tabs[static_cast<std::size_t>(m_nTab)].second;
}

CPageWindow* TransactionFormView::GetCurrentPageWindow() {
    CTransactionDef* page = GetCurrentPage();
    return page ? page->m_pPage.get() : nullptr;
}

bool TransactionFormView::SelectTab(int tab) {
    if (m_nListKind < 0) return false;
    if (m_nListKind == 3) {
        OnInstallmentTabSelChange(tab);
        return true;
    }
    OnTabSelChange(tab);
    return true;
}

void TransactionFormView::RebuildFocusOrder() {
    m_focusOrder.Clear();
    if (m_nListKind < 0) return;
    m_focusOrder.AddWindow(&m_tabWindow);
    SyncPageControls();
    if (m_nListKind < 3)
        if (CPageWindow* page = GetCurrentPageWindow())
            for (CRunTimeControl* control : page->controls) m_focusOrder.AddWindow(control);
    m_focusOrder.AddWindow(&m_clearWindow);
    m_focusOrder.AddWindow(&m_submitWindow);
    FocusWindow(&m_tabWindow);
    m_focusOrder.SetCurrentByIndex(0);
}

bool TransactionFormView::CheckNamedPassword(const std::string& key, const std::string& name) {
    CZOVgui32App* app = TheApp();
    if (key.empty() || name.empty() || !app) return true;
    CMainFrame* frame = app->MainFrame();
    if (Trimmed(app->Profile().get_string(S(kPasswordSection), key)).empty()) return true;
    return frame && frame->passwordPrompt &&
           CheckStoredPassword(app->Profile(), S(kPasswordSection), key, name,
                               frame->passwordPrompt);
}

}  // namespace station
