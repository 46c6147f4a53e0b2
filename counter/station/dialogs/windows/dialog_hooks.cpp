#include "dialogs/windows/dialog_hooks.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include "dialogs/merchants.h"
#include "dialogs/windows/about_windows.h"
#include "dialogs/windows/batch_windows.h"
#include "dialogs/windows/customer_window.h"
#include "dialogs/windows/merchant_windows.h"
#include "dialogs/windows/password_windows.h"
#include "dialogs/windows/report_windows.h"
#include "dialogs/windows/settings_window.h"
#include "purchase/windows/purchase_windows.h"
#include "shell/main_frame.h"
#include "shell/passwords.h"
#include "shell/station_app.h"
#include "shell/station_view.h"

namespace station {
namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

std::vector<MenuEntry> EntriesOf(const wxMenu* menu, int (*commandIdOf)(int)) {
    std::vector<MenuEntry> entries;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            entries.push_back({});
            continue;
        }
        MenuEntry entry{Utf8(item->GetItemLabel()), 0, {}};
        if (item->IsSubMenu())
            entry.popup = EntriesOf(item->GetSubMenu(), commandIdOf);
        else
            entry.commandId = commandIdOf(item->GetId() == wxID_EXIT ? 57665 : item->GetId());
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

std::vector<MenuList> MenusOf(const wxMenuBar* bar, int (*commandIdOf)(int)) {
    std::vector<MenuList> menus;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        menus.push_back({Utf8(bar->GetMenuLabel(i)), EntriesOf(bar->GetMenu(i), commandIdOf)});
    return menus;
}

void InstallDialogHooks(wxWindow* parent, CMainFrame& frame, CZOVgui32View& view,
                        int (*commandIdOf)(int)) {
    frame.passwordPrompt = [parent](PasswordEntry& entry, const std::string& featureName) {
        CPasswordDlg dialog(parent, entry, featureName);
        return dialog.ShowModal() == wxID_OK;
    };
    frame.dialogHooks[cmd::kPasswordSetup] = [parent, &view, commandIdOf] {
        CZOVgui32App* app = TheApp();
        auto* window = dynamic_cast<wxFrame*>(parent);
        if (!app || !window || !window->GetMenuBar()) return;
        std::vector<ProtectablePage> pages[3];
        for (int kind = 0; kind < 3; ++kind) pages[kind] = view.ProtectablePages(kind);
        CPasswordSetupDlg dialog(parent, app->Profile(), MenusOf(window->GetMenuBar(), commandIdOf),
                                 pages);
        dialog.ShowModal();
    };

    CMainFrame* f = &frame;
    const std::pair<int, ReportKind> criteria[] = {{cmd::kCreditReport, ReportKind::Credit},
                                                   {cmd::kDebitReport, ReportKind::Debit},
                                                   {cmd::kCheckReport, ReportKind::Check}};
    for (const auto& [id, kind] : criteria)
        frame.dialogHooks[id] = [parent, f, kind = kind] {
            CReportCriteriaDlg dialog(parent, *f, kind);
            dialog.ShowModal();
        };
    struct Fixed {
        int command;
        unsigned title, code;
    };
    const Fixed fixed[] = {{cmd::kSettleReport, 11398, 11330},
                           {cmd::kOffLineGroupReport, 11379, 11322},
                           {cmd::kLastGroupReport, 11377, 11321},
                           {cmd::kDuplicatesReport, 11373, 11319},
                           {cmd::kMultiMerchantErrors, 15072, 11338}};
    for (const Fixed& r : fixed)
        frame.dialogHooks[r.command] = [parent, f, r] {
            CViewPrintReportDlg dialog(parent, *f, r.title, r.code);
            if (dialog.Ready()) dialog.ShowModal();
        };
    frame.dialogHooks[cmd::kMerchantList] = [parent, f] {
        if (RunMerchantSelect(parent, *f, 0)) ApplyMerchantChange(*f);
    };
    for (int n = 1; n <= 10; ++n)
        frame.dialogHooks[cmd::kFirstMerchant + n - 1] = [f, n] { ChooseMerchantEntry(*f, n); };
    frame.dialogHooks[cmd::kBatchNumber] = [parent, f] { RunBatchNumberDlg(parent, *f); };
    frame.dialogHooks[cmd::kClearBatch] = [parent, f] { RunClearBatchDlg(parent, *f); };
    frame.dialogHooks[cmd::kDeleteBatch] = [parent, f] { RunDeleteBatchDlg(parent, *f); };
    frame.dialogHooks[cmd::kYmodemSend] = [parent, f] { RunYmodemSendDlg(parent, *f); };
    frame.dialogHooks[cmd::kTransmitWithFiles] = [parent, f] {
        RunOffLineGroupFilesDlg(parent, *f);
    };
    frame.dialogHooks[cmd::kCustomers] = [parent, &view] { RunCustomerDlg(parent, view); };
    frame.dialogHooks[cmd::kAbout] = [parent, f] { RunAboutDlg(parent, *f); };
    frame.dialogHooks[cmd::kTipOfTheDay] = [parent, f] { RunTipDlg(parent, *f); };
    frame.dialogHooks[cmd::kSettings] = [parent, f] { RunSettingsSheet(parent, *f); };
    frame.dialogHooks[cmd::kInventory] = [parent, &view] { RunInventoryControl(parent, view); };
    frame.settlementDialog = [parent, f] {
        CSettlementDlg dialog(parent, *f);
        return dialog.ShowModal() == wxID_OK;
    };
}

bool AskApplicationPassword(registry::Profile& profile) {
    return CheckApplicationPassword(profile, [&profile](PasswordEntry&) {
        CAppPasswordDlg dialog(nullptr, profile);
        return dialog.ShowModal() == wxID_OK;
    });
}

}  // namespace station
