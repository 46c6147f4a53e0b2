#include "windows/sheet_windows.h"

#include <wx/dialog.h>

#include <vector>

#include "sheet/admin_sheet.h"
#include "ui/sheet_window.h"

namespace fwd {

namespace {

using ui::ControlKind;
using K = ControlKind;

ui::PageLayout DatabaseLayout() {
    using P = CDatabasePage;
    return {{K::kGroup, 0, "Datasource"},
            {K::kLabel, 0,
             "Choose the datasource name of the ODBC datasource that you want Tessaro to log to."},
            {K::kList, P::kSourceId, ""},
            {K::kGroup, 0, "Login Settings"},
            {K::kLabel, 0, "Username:"},
            {K::kEdit, P::kUserId, ""},
            {K::kLabel, 0, "Password:"},
            {K::kPassword, P::kPasswordId, ""},
            {K::kLabel, 0, "Confirm Password:"},
            {K::kPassword, P::kConfirmId, ""}};
}

ui::PageLayout StorageLayout() {
    using P = CDatabaseStoragePage;
    return {{K::kCheck, P::kAgingId, "Aging Parameters"},
            {K::kLabel, 0, "Warn when database contains data older than (days)"},
            {K::kEdit, P::kAgeWarnId, ""},
            {K::kLabel, 0, "Automatically extract/purge data older than (days)"},
            {K::kEdit, P::kAgePurgeId, ""},
            {K::kCheck, P::kVolumeId, "Volume Parameters"},
            {K::kLabel, 0, "Warn when database contains over (transactions)"},
            {K::kEdit, P::kVolumeWarnId, ""},
            {K::kLabel, 0, "Automatically extract/purge volume over (transactions)"},
            {K::kEdit, P::kVolumePurgeId, ""}};
}

ui::PageLayout ServerLayout() {
    using P = CServerPage;
    return {{K::kGroup, 0, "Server Id"},
            {K::kLabel, 0,
             "Each Tessaro Server that shares a database, must have a unique Tessaro Server "
             "Identifier.  This ID should be exactly three digits."},
            {K::kEdit, P::kServerIdId, ""},
            {K::kGroup, 0, "Settings"},
            {K::kLabel, 0, "TCP/IP Transaction Port:"},
            {K::kEdit, P::kPortId, ""},
            {K::kCheck, P::kCleanId, "Clean Lost Batches on Startup"},
            {K::kCheck, P::kVerboseId, "Verbose Tracing"},
            {K::kLabel, 0, "Comments:"},
            {K::kEdit, P::kCommentsId, ""}};
}

ui::PageLayout PipeLayout() {
    using P = CPaymentPipePage;
    return {{K::kGroup, 0, "Server Mode"},
            {K::kRadioFirst, P::kProductionId, "Production"},
            {K::kRadio, P::kTestId, "Test"},
            {K::kGroup, 0, "Description"},
            {K::kLabel, 0,
             "Choose from the list of available payment pipes.\n\nUse test mode to simulate the "
             "chosen pipe.  Any change in mode or pipe will not take effect until the server is "
             "restarted."},
            {K::kLabel, 0, "Pipe:"},
            {K::kList, P::kPipeId, ""}};
}

ui::PageLayout ListLayout(int list, int add, int remove, int configure) {
    return {{K::kListBox, list, ""},
            {K::kButton, add, "&Add"},
            {K::kButton, remove, "&Delete"},
            {K::kButton, configure, "&Configure"}};
}

ui::PageLayout SecurityLayout() {
    using P = CSecurityPage;
    ui::PageLayout layout{{K::kCheck, P::kRequireId, "Require User Authentication"},
                          {K::kGroup, 0, "Tessaro Groups"}};
    for (const auto& c : ListLayout(P::kListId, P::kAddId, P::kDeleteId, P::kConfigureId))
        layout.push_back(c);
    return layout;
}

ui::PageLayout StoreOptionsLayout() {
    using D = CStoreOptionsDlg;
    return {{K::kLabel, 0, "Store Name:"},
            {K::kEdit, D::kNameId, ""},
            {K::kLabel, 0, "Merchant Number:"},
            {K::kEdit, D::kMerchantId, ""},
            {K::kLabel, 0, "Store Number:"},
            {K::kEdit, D::kStoreNumberId, ""},
            {K::kGroup, 0, "Batch Settlement Conditions"},
            {K::kLabel, 0, "Total Dollar Amount:"},
            {K::kEdit, D::kDollarId, ""},
            {K::kCheck, D::kDollarEnabledId, "Enabled"},
            {K::kLabel, 0, "Settlement Time:"},
            {K::kList, D::kHourId, ""},
            {K::kList, D::kMinuteId, ""},
            {K::kList, D::kAmPmId, ""},
            {K::kCheck, D::kTimeEnabledId, "Enabled"},
            {K::kLabel, 0, "Total Drafts Open:"},
            {K::kEdit, D::kDraftsId, ""},
            {K::kCheck, D::kDraftsEnabledId, "Enabled"},
            {K::kLabel, 0, "Total Time Open:"},
            {K::kEdit, D::kTimeOpenId, ""},
            {K::kList, D::kUnitId, ""},
            {K::kCheck, D::kTimeOpenEnabledId, "Enabled"}};
}

ui::PageLayout PosportOptionsLayout() {
    using D = CPosportOptionsDlg;
    return {{K::kLabel, 0, "POS-Port Name:"},
            {K::kEdit, D::kNameId, ""},
            {K::kLabel, 0, "COM Port:"},
            {K::kList, D::kComPortId, ""},
            {K::kGroup, 0, "Stores Assigned to this POS-port"},
            {K::kListBox, D::kStoresId, ""},
            {K::kButton, D::kAddId, "&Add"},
            {K::kButton, D::kDeleteId, "&Delete"},
            {K::kButton, D::kSetIndexId, "Set &Index"}};
}

ui::PageLayout StoreIndexLayout() {
    using D = CStoreIndexDlg;
    return {{K::kLabel, 0, "Store Name:"},
            {K::kList, D::kStoreId, ""},
            {K::kGroup, 0, "Store Index"},
            {K::kLabel, 0,
             "This is the three digit field stored in the POS-port device for every "
             "MerchantNumber - StoreNumber configuration.  This number (also called Merchant ID "
             "Selector) can be retrieved from the Visa Help Desk."},
            {K::kEdit, D::kIndexId, ""}};
}

// The group dialog's check lists are one check box per row.
ui::PageLayout GroupOptionsLayout(const CGroupOptionsDlg& d) {
    using D = CGroupOptionsDlg;
    ui::PageLayout layout{{K::kLabel, 0, "Group Name:"},
                          {K::kList, D::kNameId, ""},
                          {K::kGroup, 0, "Limits"},
                          {K::kLabel, 0, "Amount: (dollars)"},
                          {K::kEdit, D::kAmountId, ""},
                          {K::kCheck, D::kAmountEnabledId, "Enabled"},
                          {K::kLabel, 0, "Return Amount: (dollars)"},
                          {K::kEdit, D::kReturnId, ""},
                          {K::kCheck, D::kReturnEnabledId, "Enabled"},
                          {K::kLabel, 0, "Timeout: (minutes)"},
                          {K::kEdit, D::kTimeoutId, ""},
                          {K::kCheck, D::kTimeoutEnabledId, "Enabled"},
                          {K::kGroup, 0, "Stores"}};
    for (std::size_t i = 0; i < d.storeTexts.size(); ++i)
        layout.push_back({K::kCheck, D::kStoreRowId + int(i), d.storeTexts[i].c_str()});
    layout.push_back({K::kGroup, 0, "Transactions"});
    for (std::size_t i = 0; i < d.transactionTexts.size(); ++i)
        layout.push_back({K::kCheck, D::kTransactionRowId + int(i), d.transactionTexts[i].c_str()});
    return layout;
}

std::string OkText() { return "OK"; }

bool RunDialogWindow(wxWindow* parent, CAdminDialog& dialog) {
    dialog.Open();
    ui::PageLayout layout;
    if (dynamic_cast<CStoreOptionsDlg*>(&dialog))
        layout = StoreOptionsLayout();
    else if (dynamic_cast<CPosportOptionsDlg*>(&dialog))
        layout = PosportOptionsLayout();
    else if (dynamic_cast<CStoreIndexDlg*>(&dialog))
        layout = StoreIndexLayout();
    else if (auto* g = dynamic_cast<CGroupOptionsDlg*>(&dialog))
        layout = GroupOptionsLayout(*g);
    ui::CPropertySheet one(dialog.Caption());
    one.AddPage(&dialog);
    std::vector<ui::SheetWindowPage> pages{
        {&dialog, layout, dialog.Caption(),
         [&dialog](int id, ui::PageEvent event) { return dialog.OnEvent(id, event); }}};
    wxDialog* shown = nullptr;
    return ui::RunSheetWindow(parent, one, pages, OkText, shown);
}

}  // namespace

SheetResult CAdminSheetWindow::Show(const std::string& title, CAdminConnection& connection,
                                    const std::map<int, std::string>& store_names) {
    CAdminSheet sheet(title, connection, store_names);
    wxDialog* shown = nullptr;
    sheet.runDialog = [&shown, this](CAdminDialog& dialog) {
        return RunDialogWindow(shown ? static_cast<wxWindow*>(shown) : parent_, dialog);
    };
    auto page = [](CAdminPage& model, ui::PageLayout layout, const char* caption) {
        return ui::SheetWindowPage{
            &model, std::move(layout), caption,
            [&model](int id, ui::PageEvent event) { return model.OnEvent(id, event); }};
    };
    using S = CAdminSheet;
    std::vector<ui::SheetWindowPage> pages{
        page(sheet.database, DatabaseLayout(), S::kTabs[S::kDatabase]),
        page(sheet.stores,
             ListLayout(CStoresPage::kListId, CStoresPage::kAddId, CStoresPage::kDeleteId,
                        CStoresPage::kConfigureId),
             S::kTabs[S::kStores]),
        page(sheet.posports,
             ListLayout(CPosportsPage::kListId, CPosportsPage::kAddId, CPosportsPage::kDeleteId,
                        CPosportsPage::kConfigureId),
             S::kTabs[S::kPosports]),
        page(sheet.server, ServerLayout(), S::kTabs[S::kServer]),
        page(sheet.storage, StorageLayout(), S::kTabs[S::kStorage]),
        page(sheet.pipe, PipeLayout(), S::kTabs[S::kPipe]),
        page(sheet.security, SecurityLayout(), S::kTabs[S::kSecurity])};
    const bool ok = ui::RunSheetWindow(parent_, sheet, pages, OkText, shown,
                                       [&sheet] { return sheet.Ended(); });
    SheetResult result = sheet.Result();
    result.ok = ok && !sheet.Ended();
    return result;
}

}  // namespace fwd
