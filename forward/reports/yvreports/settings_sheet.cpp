#include "yvreports/settings_sheet.h"

#include "common/odbc_connection.h"
#include "yvreports/report_objects.h"

namespace fwd {
namespace {

bool Succeeded(int r) { return r == 0 || r == 1; }

odbc::Parameter Number(std::int32_t value) {
    return {odbc::ParameterType::kNumber, std::to_string(value), false};
}
odbc::Parameter Text(const std::string& value) { return {odbc::ParameterType::kText, value, false}; }

// Runs one statement of a save; its error is shown when it fails.
bool Run(CODBCConnection& connection, const std::string& sql, const std::vector<odbc::Parameter>& values = {}) {
    auto statement = connection.NewStatement();
    if (!statement) {
        connection.ShowConnectionError();
        return false;
    }
    const int r = values.empty() ? statement->Execute(sql) : statement->Execute(sql, values);
    // A DELETE that matched no row answers "no data".
    if (Succeeded(r) || r == SQL_NO_DATA) return true;
    statement->ShowError();
    return false;
}

void ShareColumns(COwnerDrawListCtrl& list, const char* first, const char* second) {
    if (list.GetColumnCount() > 0) return;
    list.AddColumn(first, kLvcfmtLeft, -1);
    list.AddColumn(second, kLvcfmtLeft, -1);
}

}  // namespace

// Merchant page.

void SettingsPropertyPage1::OnInitDialog() {
    ShareColumns(list, "Merchant Name", "Merchant Number");
    list.DeleteAllItems();
    if (auto statement = connection_.NewStatement()) {
        if (!Succeeded(statement->Execute("SELECT MERCHANT_NAME, MERCHANT_NUMBER, MERCHANT_ID FROM MERCHANT_LIST"))) {
            statement->ShowError();
        } else {
            std::string name, number, id;
            while (Succeeded(statement->Fetch())) {
                statement->GetColumn(name, 256, 1);
                statement->GetColumn(number, 256, 2);
                statement->GetColumn(id, 13, 3);
                const int row = list.InsertItem(list.GetItemCount(), name);
                list.SetItemText(row, 1, number);
                const std::int32_t merchant = DecimalId(id);
                list.SetItemData(row, merchant);
                if (merchant > largest_id_) largest_id_ = merchant;
            }
        }
    }
    if (store_) store_->Load();
    delete_enabled = modify_enabled = false;
}

int SettingsPropertyPage1::FindName(const std::string& name) const {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, 0) == name) return i;
    return -1;
}

bool SettingsPropertyPage1::IsUnique(const std::string& name, const std::string& number, int except) const {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (i != except && list.GetItemText(i, 0) == name) {
            ShowReportMessage("You must enter a unique merchant name.");
            return false;
        }
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (i != except && list.GetItemText(i, 1) == number) {
            ShowReportMessage("You must enter a unique merchant number.");
            return false;
        }
    return true;
}

void SettingsPropertyPage1::OnAdd() {
    CMerchantInfoDlg dialog(connection_);
    dialog.merchant_list = windows_.merchant_list;
    if (!windows_.merchant_info || !windows_.merchant_info(dialog)) return;
    if (dialog.name.empty() || dialog.number.empty()) return;
    if (!IsUnique(dialog.name, dialog.number, -1)) return;
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemSelected(i, false);
    list.InsertItem(0, dialog.name);
    list.SetItemText(0, 1, dialog.number);
    list.SetItemData(0, ++largest_id_);
    OnListEvent();
    SetModified();
}

void SettingsPropertyPage1::OnDelete() {
    const int row = list.GetFirstSelected();
    if (row < 0) {
        ShowReportMessage("No item selected to delete.");
        return;
    }
    list.DeleteItem(row);
    OnListEvent();
    SetModified();
}

void SettingsPropertyPage1::OnModify() {
    const int row = list.GetFirstSelected();
    if (row < 0) {
        ShowReportMessage("No Merchant Name selected to Modify");
        return;
    }
    CMerchantInfoDlg dialog(connection_);
    dialog.merchant_list = windows_.merchant_list;
    dialog.name = list.GetItemText(row, 0);
    dialog.number = list.GetItemText(row, 1);
    if (!windows_.merchant_info || !windows_.merchant_info(dialog)) return;
    if (!IsUnique(dialog.name, dialog.number, row)) return;
    list.SetItemText(row, 0, dialog.name);
    list.SetItemText(row, 1, dialog.number);
    SetModified();
}

void SettingsPropertyPage1::OnListEvent() { delete_enabled = modify_enabled = list.GetFirstSelected() >= 0; }

bool SettingsPropertyPage1::OnOK() {
    if (connection_.SetAutoCommit(false) != 0) {
        connection_.ShowConnectionError();
        return false;
    }
    bool ok = Run(connection_, "DELETE FROM STORE_LIST") && Run(connection_, "DELETE FROM MERCHANT_LIST");
    for (int i = 0; ok && i < list.GetItemCount(); ++i)
        ok = Run(connection_, "INSERT INTO MERCHANT_LIST (MERCHANT_ID, MERCHANT_NUMBER, MERCHANT_NAME) VALUES (?, ?, ?)",
                 {Number(static_cast<std::int32_t>(list.GetItemData(i))), Text(list.GetItemText(i, 1)),
                  Text(list.GetItemText(i, 0))});
    if (ok && store_) ok = store_->Save();
    if (ok && !Succeeded(connection_.Commit())) {
        connection_.ShowConnectionError();
        ok = false;
    }
    if (!ok) connection_.Rollback();
    connection_.SetAutoCommit(true);
    return ok;
}

// Store page.

void SettingsPropertyPage2::OnInitDialog() {
    add_enabled = delete_enabled = modify_enabled = false;
    ShareColumns(list, "Store Name", "Store Number");
    Load();
}

void SettingsPropertyPage2::Load() {
    if (!entries.empty()) return;
    auto statement = connection_.NewStatement();
    if (!statement) return;
    if (!Succeeded(statement->Execute("SELECT MERCHANT_ID, STORE_ID, STORE_NUMBER, STORE_NAME FROM STORE_LIST"))) {
        statement->ShowError();
        return;
    }
    std::string merchant, store, number, name;
    while (Succeeded(statement->Fetch())) {
        statement->GetColumn(merchant, 13, 1);
        statement->GetColumn(store, 13, 2);
        statement->GetColumn(number, 6, 3);
        statement->GetColumn(name, 52, 4);
        entries.emplace_back(merchant, store, name, number);
        if (entries.back().GetStoreId() > largest_id_) largest_id_ = entries.back().GetStoreId();
    }
}

bool SettingsPropertyPage2::OnSetActive() {
    merchants.clear();
    for (int i = 0; merchant_ && i < merchant_->list.GetItemCount(); ++i)
        merchants.push_back(merchant_->list.GetItemText(i, 0));
    add_enabled = !merchants.empty();
    if (merchants.empty()) delete_enabled = modify_enabled = false;
    int found = -1;
    for (int i = 0; merchant_ && i < merchant_->list.GetItemCount(); ++i)
        if (merchant_->list.GetItemData(i) == shown_merchant_) found = i;
    if (found >= 0) {
        merchant_selection = -1;
        for (std::size_t i = 0; i < merchants.size(); ++i)
            if (merchants[i] == merchant_->list.GetItemText(found, 0)) {
                merchant_selection = static_cast<int>(i);
                break;
            }
        ShowStores();
    } else if (!merchants.empty()) {
        merchant_selection = 0;
        ShowStores();
    } else {
        merchant_selection = -1;
        shown_merchant_ = -1;
        list.DeleteAllItems();
    }
    return CPropertyPage::OnSetActive();
}

void SettingsPropertyPage2::OnSelChangeMerchant(int index) {
    merchant_selection = index;
    ShowStores();
}

void SettingsPropertyPage2::ShowStores() {
    if (merchant_selection < 0 || static_cast<std::size_t>(merchant_selection) >= merchants.size() || !merchant_)
        return;
    const int row = merchant_->FindName(merchants[static_cast<std::size_t>(merchant_selection)]);
    shown_merchant_ = row < 0 ? -1 : static_cast<std::int32_t>(merchant_->list.GetItemData(row));
    list.DeleteAllItems();
    for (const CStoreListEntry& entry : entries) {
        if (entry.GetMerchantId() != shown_merchant_) continue;
        const int at = list.InsertItem(list.GetItemCount(), entry.GetStoreName());
        list.SetItemText(at, 1, entry.GetStoreNumber());
    }
    delete_enabled = modify_enabled = false;
    add_enabled = true;
}

bool SettingsPropertyPage2::IsUnique(const std::string& name, const std::string& number, int except) const {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (i != except && list.GetItemText(i, 0) == name) {
            ShowReportMessage("You must enter a unique store name.");
            return false;
        }
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (i != except && list.GetItemText(i, 1) == number) {
            ShowReportMessage("You must enter a unique store number.");
            return false;
        }
    return true;
}

std::vector<CStoreListEntry>::iterator SettingsPropertyPage2::FindEntry(const std::string& name,
                                                                       const std::string& number) {
    for (auto at = entries.begin(); at != entries.end(); ++at)
        if (at->GetMerchantId() == shown_merchant_ && at->GetStoreName() == name && at->GetStoreNumber() == number)
            return at;
    return entries.end();
}

void SettingsPropertyPage2::OnAdd() {
    CStoreInfoDlg dialog(connection_);
    dialog.store_list = windows_.store_list;
    if (merchant_selection >= 0 && static_cast<std::size_t>(merchant_selection) < merchants.size())
        dialog.merchant_name = merchants[static_cast<std::size_t>(merchant_selection)];
    if (!windows_.store_info || !windows_.store_info(dialog)) return;
    if (dialog.name.empty() || dialog.number.empty()) return;
    if (!IsUnique(dialog.name, dialog.number, -1)) return;
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemSelected(i, false);
    list.InsertItem(0, dialog.name);
    list.SetItemText(0, 1, dialog.number);
    entries.emplace_back(shown_merchant_, ++largest_id_, dialog.name, dialog.number);
    OnListEvent();
    SetModified();
}

void SettingsPropertyPage2::OnDelete() {
    const int row = list.GetFirstSelected();
    if (row < 0) {
        ShowReportMessage("No store is selected to delete.");
        return;
    }
    const auto entry = FindEntry(list.GetItemText(row, 0), list.GetItemText(row, 1));
    if (entry != entries.end()) entries.erase(entry);
    list.DeleteItem(row);
    SetModified();
    OnListEvent();
}

void SettingsPropertyPage2::OnModify() {
    const int row = list.GetFirstSelected();
    if (row < 0) {
        ShowReportMessage("No Merchant Name selected to Modify");
        return;
    }
    CStoreInfoDlg dialog(connection_);
    dialog.store_list = windows_.store_list;
    dialog.name = list.GetItemText(row, 0);
    dialog.number = list.GetItemText(row, 1);
    if (merchant_selection >= 0 && static_cast<std::size_t>(merchant_selection) < merchants.size())
        dialog.merchant_name = merchants[static_cast<std::size_t>(merchant_selection)];
    if (!windows_.store_info || !windows_.store_info(dialog)) return;
    if (!IsUnique(dialog.name, dialog.number, row)) return;
    const auto entry = FindEntry(list.GetItemText(row, 0), list.GetItemText(row, 1));
    if (entry != entries.end()) {
        entry->SetStoreName(dialog.name);
        entry->SetStoreNumber(dialog.number);
    }
    list.SetItemText(row, 0, dialog.name);
    list.SetItemText(row, 1, dialog.number);
    SetModified();
}

void SettingsPropertyPage2::OnListEvent() { delete_enabled = modify_enabled = list.GetFirstSelected() >= 0; }

bool SettingsPropertyPage2::Save() {
    std::erase_if(entries, [this](const CStoreListEntry& entry) {
        for (int i = 0; merchant_ && i < merchant_->list.GetItemCount(); ++i)
            if (merchant_->list.GetItemData(i) == entry.GetMerchantId()) return false;
        return true;
    });
    if (!Run(connection_, "DELETE FROM STORE_LIST")) return false;
    for (const CStoreListEntry& entry : entries)
        if (!Run(connection_, "INSERT INTO STORE_LIST (MERCHANT_ID, STORE_ID, STORE_NUMBER, STORE_NAME) VALUES (?, ?, ?, ?)",
                 {Number(entry.GetMerchantId()), Number(entry.GetStoreId()), Text(entry.GetStoreNumber()),
                  Text(entry.GetStoreName())}))
            return false;
    return true;
}

// Defaults page.

void SettingsPropertyPage3::OnInitDialog() {
    show_user1 = settings_.GetShowUserDefined1() != 0;
    show_user2 = settings_.GetShowUserDefined2() != 0;
    show_sequence = settings_.GetShowUserSequence() != 0;
    user1_label = settings_.GetUserDefined1Label();
    user2_label = settings_.GetUserDefined2Label();
    sequence_label = settings_.GetUserSequenceLabel();
    highlight = settings_.GetHighlightBar() != 0;
    company = settings_.GetCompanyName();
}

bool SettingsPropertyPage3::OnOK() {
    settings_.SetShowUserDefined1(show_user1);
    settings_.SetShowUserDefined2(show_user2);
    settings_.SetShowUserSequence(show_sequence);
    settings_.SetUserDefined1Label(user1_label);
    settings_.SetUserDefined2Label(user2_label);
    settings_.SetUserSequenceLabel(sequence_label);
    settings_.SetHighlightBar(highlight);
    settings_.SetCompanyName(company);
    return true;
}

// Datasource page.

void SettingsPropertyPage4::OnInitDialog() {
    user_name = settings_.GetDefaultUserName();
    data_source = settings_.GetDefaultDataSource();
}

bool SettingsPropertyPage4::OnOK() {
    settings_.SetDefaultUserName(user_name);
    settings_.SetDefaultDataSource(data_source);
    return true;
}

void SettingsPropertyPage4::OnBrowse() {
    CChooseDataSourceDlg dialog(connection_);
    if (!windows_.choose_data_source || !windows_.choose_data_source(dialog) || dialog.chosen.empty()) return;
    data_source = dialog.chosen;
    SetModified();
}

CSettingsPropertySheet::CSettingsPropertySheet(CODBCConnection& connection, bool connected)
    : caption(ReportString(103)),
      merchant(connection, windows),
      store(connection, windows),
      datasource(connection, windows) {
    if (connected) {
        AddPage(&merchant);
        AddPage(&store);
        merchant.Link(&store);
        store.Link(&merchant);
    }
    AddPage(&defaults);
    AddPage(&datasource);
}

bool CSettingsPropertySheet::IsModified() const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->IsModified()) return true;
    return false;
}

}  // namespace fwd
