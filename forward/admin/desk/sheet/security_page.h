#pragma once
// The Security page, its group records and the "Group Options" dialog.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sheet/admin_page.h"

namespace fwd {

class CGroupInfo {
  public:
    // "%ld:" per store, in array order.
    std::string GetStoresText() const;
    // Pieces between ":" (a last one without a colon too); each non-empty piece is a number
    // (0 when it is none) added once.
    void SetStoresText(const std::string& text);
    void AddStore(std::int32_t id);
    void SetStores(const std::vector<std::int32_t>& ids);
    const std::vector<std::int32_t>& Stores() const { return stores_; }
    const std::set<std::int32_t>& StoreSet() const { return storeSet_; }

    std::int32_t changed = 0, id = -1;
    std::string name, storesText;
    std::int32_t rights = 0, timeout = 0, amount = 0, returnAmount = 0, timeoutEnabled = 0,
                 amountEnabled = 0, returnEnabled = 0;

  private:
    std::vector<std::int32_t> stores_;
    std::set<std::int32_t> storeSet_;
};

// The transaction kinds by bit of a group's rights.
inline constexpr const char* kTransactionKinds[] = {
    "Authorization", "Reversal", "Active Purchase", "Active Reversal", "Offline Purchase", "Return",
    "Adjust Draft",  "Predial",  "Manual Auth",     "Lookup",          "Administration"};
inline constexpr int kTransactionKindCount = 11;

class CGroupOptionsDlg : public CAdminDialog {
  public:
    static constexpr int kNameId = 1077, kAmountId = 1071, kAmountEnabledId = 1082,
                         kReturnId = 1072, kReturnEnabledId = 1083, kTimeoutId = 1066,
                         kTimeoutEnabledId = 1084, kStoresId = 1021, kTransactionsId = 1085;
    // The check rows of the two lists, as controls of their own (checked: value 1).
    static constexpr int kStoreRowId = 2000, kTransactionRowId = 2100;
    CGroupOptionsDlg(const StoreNames& storeNames, std::vector<std::string> candidates)
        : candidates(std::move(candidates)), storeNames_(storeNames) {}
    const char* Caption() const override { return "Group Options"; }
    void OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnOK() override;
    bool OnEvent(int id, ui::PageEvent event) override;

    std::string name;
    std::int32_t amount = 1000, returnAmount = 1000, timeout = 60;
    std::int32_t amountEnabled = 1, returnEnabled = 1, timeoutEnabled = 1;
    std::uint32_t rights = 0;
    const std::set<std::int32_t>* assigned = nullptr;
    std::vector<std::string> candidates;
    std::vector<std::int32_t> chosenStores;
    bool changed = false;

    // The lists' rows in their order (sorted by text): texts, row data, checks.
    std::vector<std::string> storeTexts, transactionTexts;
    std::vector<std::int32_t> storeIds, transactionBits;
    // The names list, sorted, and its selection.
    std::vector<std::string> names;
    int nameSelected = -1;
    int storeSelected = -1, transactionSelected = -1;
    bool storesChanged = false, transactionsChanged = false;

  private:
    void EnableLimits();
    const StoreNames& storeNames_;
};

class CSecurityPage : public CAdminPage {
  public:
    static constexpr int kTemplate = 153;
    static constexpr int kRequireId = 1100, kListId = 1101, kAddId = 1102, kDeleteId = 1103,
                         kConfigureId = 1104;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnEvent(int id, ui::PageEvent event) override;

    void OnAdd() override;
    void OnConfigure() override;
    void OnDelete() override;
    // The local groups no row names, the configured group's own name first.
    std::vector<std::string> OfferedNames(const std::string& own = {}) const;

    std::int32_t requireAuthentication = 0;
    std::vector<CGroupInfo> groups;
    int selected = -1;
    std::vector<std::string> localGroups;
    std::int32_t count = 0;
    std::vector<std::int32_t> deletedIds;
    bool changed = false;

  protected:
    void Fill() override;
    void Write() override;
};

}  // namespace fwd
