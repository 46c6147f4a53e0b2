#include "windows/sheet_windows.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <initializer_list>
#include <vector>

#include "sheet/admin_sheet.h"
#include "ui/sheet_window.h"
#include "windows/desk_control_windows.h"

namespace fwd {

namespace {

using ui::ControlKind;
using K = ControlKind;
using Column = ReportListWindow::Column;
using Report = std::function<void(int, ui::PageEvent)>;
using Cells = std::vector<std::vector<std::string>>;

// A page's list of rows: the model's selection, its rows' cells shown in the columns, a double
// click reported as the model's activation.
ui::OwnControl ReportList(wxWindow* parent, int id, const std::vector<Column>& columns,
                          std::function<Cells()> cells, const Report& report) {
    auto* list = new ReportListWindow(parent, id, columns);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [report, id](wxListEvent&) { report(id, ui::PageEvent::kActivated); });
    return {list, [list](ui::PageControls::Control& c) { c.value = list->FirstSelected(); },
            [list, cells = std::move(cells)](const ui::PageControls::Control& c) {
                list->ShowRows(cells());
                list->SelectRow(c.value);
            }};
}

// The group dialog's check list `id`: its rows the model's texts, each row's mark the model's
// control `rowBase` + row, a toggle reported as a click on that control.
ui::OwnControl CheckList(wxWindow* parent, int id, const char* heading, CGroupOptionsDlg& dialog,
                         const std::vector<std::string>& texts, int rowBase, const Report& report) {
    auto* list = new CheckListWindow(parent, id, heading);
    list->toggled = [report, rowBase](int row) { report(rowBase + row, ui::PageEvent::kClicked); };
    auto toModel = [list, &dialog, rowBase](ui::PageControls::Control& c) {
        c.value = static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
        CCheckListCtrl& model = list->Model();
        for (int row = 0; row < model.GetItemCount(); ++row)
            dialog.Controls()[rowBase + row].value = model.IsChecked(row) ? 1 : 0;
    };
    auto fromModel = [list, &dialog, &texts, rowBase](const ui::PageControls::Control& c) {
        CCheckListCtrl& model = list->Model();
        bool same = model.GetItemCount() == static_cast<int>(texts.size());
        for (int row = 0; same && row < model.GetItemCount(); ++row)
            same = model.GetItemText(row) == texts[static_cast<std::size_t>(row)] &&
                   model.IsChecked(row) == (dialog.Controls()[rowBase + row].value != 0);
        if (!same) {
            model.DeleteAllItems();
            for (std::size_t row = 0; row < texts.size(); ++row)
                model.InsertItem(static_cast<int>(row), texts[row],
                                 dialog.Controls()[rowBase + static_cast<int>(row)].value != 0);
            list->Refill();
        }
        if (c.value >= 0 && c.value < list->GetItemCount())
            list->SetItemState(c.value, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    };
    return {list, toModel, fromModel};
}

// Typing into these edits of the page lets digits only through.
std::function<void(wxWindow*)> DigitBoxes(std::initializer_list<int> ids) {
    return [ids = std::vector<int>(ids)](wxWindow* page) {
        for (const int id : ids)
            if (auto* edit = dynamic_cast<wxTextCtrl*>(page->FindWindow(id))) DigitsOnly(edit);
    };
}

Cells StoreCells(const CStoresPage& page) {
    Cells cells;
    for (const StoreRow& row : page.rows)
        cells.push_back({row.name, row.merchant, row.storeNumber});
    return cells;
}

Cells PosportCells(const CPosportsPage& page) {
    Cells cells;
    for (const PosportRow& row : page.rows)
        cells.push_back({row.name, row.comPort, std::to_string(page.StoreCount(row.map))});
    return cells;
}

Cells GroupCells(const CSecurityPage& page) {
    Cells cells;
    for (const CGroupInfo& group : page.groups) cells.push_back({group.name});
    return cells;
}

Cells PosportStoreCells(const CPosportOptionsDlg& dialog) {
    Cells cells;
    for (const PosportStore& store : dialog.stores) cells.push_back({store.name, store.index});
    return cells;
}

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
    return {{K::kOwn, list, ""},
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
            {K::kOwn, D::kStoresId, ""},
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

// The lists come before the box of limits, which gathers every control after it.
ui::PageLayout GroupOptionsLayout() {
    using D = CGroupOptionsDlg;
    return {{K::kLabel, 0, "Group Name:"},
            {K::kList, D::kNameId, ""},
            {K::kOwn, D::kStoresId, ""},
            {K::kOwn, D::kTransactionsId, ""},
            {K::kGroup, 0, "Limits"},
            {K::kLabel, 0, "Amount: (dollars)"},
            {K::kEdit, D::kAmountId, ""},
            {K::kCheck, D::kAmountEnabledId, "Enabled"},
            {K::kLabel, 0, "Return Amount: (dollars)"},
            {K::kEdit, D::kReturnId, ""},
            {K::kCheck, D::kReturnEnabledId, "Enabled"},
            {K::kLabel, 0, "Timeout: (minutes)"},
            {K::kEdit, D::kTimeoutId, ""},
            {K::kCheck, D::kTimeoutEnabledId, "Enabled"}};
}

std::string OkText() { return "OK"; }

bool RunDialogWindow(wxWindow* parent, CAdminDialog& dialog) {
    dialog.Open();
    ui::SheetWindowPage page{&dialog, {}, dialog.Caption(), [&dialog](int id, ui::PageEvent event) {
                                 return dialog.OnEvent(id, event);
                             }};
    if (dynamic_cast<CStoreOptionsDlg*>(&dialog)) {
        using D = CStoreOptionsDlg;
        page.layout = StoreOptionsLayout();
        page.made = DigitBoxes(
            {D::kMerchantId, D::kStoreNumberId, D::kDollarId, D::kDraftsId, D::kTimeOpenId});
    } else if (auto* p = dynamic_cast<CPosportOptionsDlg*>(&dialog)) {
        page.layout = PosportOptionsLayout();
        page.own = [p](wxWindow* parent, int id, const Report& report) {
            return ReportList(
                parent, id, {{"Store Name", kLvcfmtLeft, -1}, {"Index", kLvcfmtLeft, -1}},
                [p] { return PosportStoreCells(*p); }, report);
        };
    } else if (dynamic_cast<CStoreIndexDlg*>(&dialog)) {
        page.layout = StoreIndexLayout();
        page.made = DigitBoxes({CStoreIndexDlg::kIndexId});
    } else if (auto* g = dynamic_cast<CGroupOptionsDlg*>(&dialog)) {
        using D = CGroupOptionsDlg;
        page.layout = GroupOptionsLayout();
        page.made = DigitBoxes({D::kAmountId, D::kReturnId, D::kTimeoutId});
        page.own = [g](wxWindow* parent, int id, const Report& report) {
            return id == D::kStoresId
                       ? CheckList(parent, id, "Stores", *g, g->storeTexts, D::kStoreRowId, report)
                       : CheckList(parent, id, "Transactions", *g, g->transactionTexts,
                                   D::kTransactionRowId, report);
        };
    }
    ui::CPropertySheet one(dialog.Caption());
    one.AddPage(&dialog);
    std::vector<ui::SheetWindowPage> pages{std::move(page)};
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
    // The page's one list: its columns and its rows' cells.
    auto withList = [](ui::SheetWindowPage p, std::vector<Column> columns,
                       std::function<Cells()> cells) {
        p.own = [columns = std::move(columns), cells = std::move(cells)](wxWindow* parent, int id,
                                                                         const Report& report) {
            return ReportList(parent, id, columns, cells, report);
        };
        return p;
    };
    auto withDigits = [](ui::SheetWindowPage p, std::initializer_list<int> ids) {
        p.made = DigitBoxes(ids);
        return p;
    };
    using S = CAdminSheet;
    using Storage = CDatabaseStoragePage;
    std::vector<ui::SheetWindowPage> pages{
        page(sheet.database, DatabaseLayout(), S::kTabs[S::kDatabase]),
        withList(page(sheet.stores,
                      ListLayout(CStoresPage::kListId, CStoresPage::kAddId, CStoresPage::kDeleteId,
                                 CStoresPage::kConfigureId),
                      S::kTabs[S::kStores]),
                 {{"Store Name", kLvcfmtLeft, 107},
                  {"Merchant Num", kLvcfmtCenter, 82},
                  {"Store Num", kLvcfmtLeft, 10}},
                 [&sheet] { return StoreCells(sheet.stores); }),
        withList(page(sheet.posports,
                      ListLayout(CPosportsPage::kListId, CPosportsPage::kAddId,
                                 CPosportsPage::kDeleteId, CPosportsPage::kConfigureId),
                      S::kTabs[S::kPosports]),
                 {{"Posport Name", kLvcfmtLeft, 114},
                  {"Com Port", kLvcfmtCenter, 57},
                  {"Num of Stores", kLvcfmtCenter, 10}},
                 [&sheet] { return PosportCells(sheet.posports); }),
        withDigits(page(sheet.server, ServerLayout(), S::kTabs[S::kServer]),
                   {CServerPage::kServerIdId, CServerPage::kPortId}),
        withDigits(page(sheet.storage, StorageLayout(), S::kTabs[S::kStorage]),
                   {Storage::kAgeWarnId, Storage::kAgePurgeId, Storage::kVolumeWarnId,
                    Storage::kVolumePurgeId}),
        page(sheet.pipe, PipeLayout(), S::kTabs[S::kPipe]),
        withList(page(sheet.security, SecurityLayout(), S::kTabs[S::kSecurity]),
                 {{"Group Name", kLvcfmtLeft, -1}},
                 [&sheet] { return GroupCells(sheet.security); })};
    const bool ok = ui::RunSheetWindow(parent_, sheet, pages, OkText, shown,
                                       [&sheet] { return sheet.Ended(); });
    SheetResult result = sheet.Result();
    result.ok = ok && !sheet.Ended();
    return result;
}

}  // namespace fwd
