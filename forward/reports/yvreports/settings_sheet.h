#pragma once
// "Tessaro Reports Settings": the names of the merchants and stores (MERCHANT_LIST and
// STORE_LIST), the user fields, company name and highlight bars, and the default login. No
// toolkit types: a window shows the pages, and tests drive them directly.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/owner_draw_list.h"
#include "ui/property_sheet.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/report_settings.h"
#include "yvreports/table_dialogs.h"

namespace fwd {

class CODBCConnection;

// The dialogs the pages open, each modal and true when it ended with OK; a missing one is not
// shown.
struct SettingsWindows {
    std::function<bool(CMerchantInfoDlg&)> merchant_info;
    std::function<bool(CMerchantListDlg&)> merchant_list;
    std::function<bool(CStoreInfoDlg&)> store_info;
    std::function<bool(CStoreListDlg&)> store_list;
    std::function<bool(CChooseDataSourceDlg&)> choose_data_source;
};

class SettingsPropertyPage2;

// "Merchant": one row per merchant, its id as the row's data. Its save writes both tables.
class SettingsPropertyPage1 : public ui::CPropertyPage {
  public:
    static constexpr int kList = 1037;
    SettingsPropertyPage1(CODBCConnection& connection, const SettingsWindows& windows)
        : connection_(connection), windows_(windows) {}
    void Link(SettingsPropertyPage2* store) { store_ = store; }

    COwnerDrawListCtrl list;
    bool delete_enabled = false, modify_enabled = false;

    void OnInitDialog() override;
    // Both tables rewritten in one transaction; false (nothing changed) when a statement fails.
    bool OnOK() override;
    void OnAdd();
    void OnDelete();
    void OnModify();
    // A click, right click, key or drag in the list: the selection may have changed.
    void OnListEvent();

    // The row of the merchant of that name, -1 when none.
    int FindName(const std::string& name) const;

  private:
    // False when another row than `except` holds the name or the number (its message shown).
    bool IsUnique(const std::string& name, const std::string& number, int except) const;

    CODBCConnection& connection_;
    const SettingsWindows& windows_;
    SettingsPropertyPage2* store_ = nullptr;
    std::int32_t largest_id_ = -1;
};

// "Store": the stores of the merchant picked in the combo box. Written by the merchant page.
class SettingsPropertyPage2 : public ui::CPropertyPage {
  public:
    static constexpr int kList = 1032, kMerchants = 1047;
    SettingsPropertyPage2(CODBCConnection& connection, const SettingsWindows& windows)
        : connection_(connection), windows_(windows) {}
    void Link(SettingsPropertyPage1* merchant) { merchant_ = merchant; }

    std::vector<std::string> merchants;
    int merchant_selection = -1;
    COwnerDrawListCtrl list;
    bool add_enabled = false, delete_enabled = false, modify_enabled = false;
    // Every merchant's stores.
    std::vector<CStoreListEntry> entries;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnOK() override { return true; }
    void OnSelChangeMerchant(int index);
    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnListEvent();

    // Reads STORE_LIST while no entry is held.
    void Load();
    // Within the merchant page's transaction; false after a failed statement (its error shown).
    bool Save();
    std::int32_t ShownMerchant() const { return shown_merchant_; }

  private:
    void ShowStores();
    bool IsUnique(const std::string& name, const std::string& number, int except) const;
    // The entry of the shown merchant with that name and number; entries.end() when none.
    std::vector<CStoreListEntry>::iterator FindEntry(const std::string& name, const std::string& number);

    CODBCConnection& connection_;
    const SettingsWindows& windows_;
    SettingsPropertyPage1* merchant_ = nullptr;
    std::int32_t largest_id_ = -1, shown_merchant_ = -1;
};

// "Defaults": the user fields, highlight bars and company name.
class SettingsPropertyPage3 : public ui::CPropertyPage {
  public:
    static constexpr std::size_t kLabelLimit = 20, kCompanyLimit = 40;

    bool show_user1 = false, show_user2 = false, show_sequence = false, highlight = false;
    std::string user1_label, user2_label, sequence_label, company;

    void OnInitDialog() override;
    bool OnOK() override;
    void OnChange() { SetModified(); }

  private:
    CReportSettings settings_;
};

// "Datasource": the login the program offers first.
class SettingsPropertyPage4 : public ui::CPropertyPage {
  public:
    SettingsPropertyPage4(CODBCConnection& connection, const SettingsWindows& windows)
        : connection_(connection), windows_(windows) {}

    std::string user_name, data_source;

    void OnInitDialog() override;
    bool OnOK() override;
    void OnChange() { SetModified(); }
    // "...": a data source picked from the driver manager's.
    void OnBrowse();

  private:
    CODBCConnection& connection_;
    const SettingsWindows& windows_;
    CReportSettings settings_;
};

class CSettingsPropertySheet : public ui::CPropertySheet {
  public:
    // Without a connection only the defaults and datasource pages are added.
    CSettingsPropertySheet(CODBCConnection& connection, bool connected);
    CSettingsPropertySheet(const CSettingsPropertySheet&) = delete;
    CSettingsPropertySheet& operator=(const CSettingsPropertySheet&) = delete;

    std::string caption;
    SettingsWindows windows;
    SettingsPropertyPage1 merchant;
    SettingsPropertyPage2 store;
    SettingsPropertyPage3 defaults;
    SettingsPropertyPage4 datasource;

    // Any opened page changed since its last save (the Apply button).
    bool IsModified() const;
};

}  // namespace fwd
