#pragma once
// The Stores page and its "Store Options" dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/admin_page.h"

namespace fwd {

struct StoreRow {
    std::int32_t id = 0;
    std::string name, merchant, storeNumber;
    std::int32_t dollarAmount = 0, dollarEnabled = 0, hour = 0, minute = 0, ampm = 0,
                 timeEnabled = 0, drafts = 0, draftsEnabled = 0, timeOpen = 0, timeUnit = 0,
                 timeOpenEnabled = 0;
    bool isNew = false, changed = false;
};

class CStoreOptionsDlg : public CAdminDialog {
  public:
    static constexpr int kNameId = 1050, kMerchantId = 1051, kStoreNumberId = 1052,
                         kDollarId = 1053, kDollarEnabledId = 1054, kHourId = 1055,
                         kMinuteId = 1056, kAmPmId = 1057, kTimeEnabledId = 1058, kDraftsId = 1059,
                         kDraftsEnabledId = 1060, kTimeOpenId = 1061, kUnitId = 1062,
                         kTimeOpenEnabledId = 1063;
    // `row` is the row edited, -1 for a new store; the defaults are a new store's.
    CStoreOptionsDlg(int row, const std::vector<StoreRow>& rows) : row_(row), rows_(rows) {}
    const char* Caption() const override { return "Store Options"; }
    void OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnOK() override;
    bool OnEvent(int id, ui::PageEvent event) override;

    void From(const StoreRow& row);
    void To(StoreRow& row) const;

    std::string name = "New Store", merchant = "000000000000", storeNumber = "0000";
    std::int32_t dollarAmount = 0, dollarEnabled = 0;
    // List indexes: hour "1" to "12", minute "00" to "55", AM/PM, unit.
    int hourIndex = 6, minuteIndex = 0, ampm = 1;
    std::int32_t timeEnabled = 1, drafts = 100, draftsEnabled = 0, timeOpen = 1;
    int timeUnit = 1;
    std::int32_t timeOpenEnabled = 0;
    bool changed = false;

  private:
    void EnableFields();
    int row_;
    const std::vector<StoreRow>& rows_;
};

// A refusal of a store against the other rows (the row `skip` left out): its message, or empty.
std::string StoreClash(const std::vector<StoreRow>& rows, int skip, const std::string& name,
                       const std::string& merchant, const std::string& storeNumber);

class CStoresPage : public CAdminPage {
  public:
    static constexpr int kTemplate = 133;
    static constexpr int kListId = 1020, kAddId = 1021, kDeleteId = 1022, kConfigureId = 1023;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnKillActive() override;
    bool OnEvent(int id, ui::PageEvent event) override;

    void OnAdd() override;
    void OnConfigure() override;
    void OnDelete() override;

    std::vector<StoreRow> rows;
    int selected = -1;
    std::vector<std::string> deletedIds;
    std::int32_t nextId = 0;
    bool changed = false;

  protected:
    void Fill() override;
    void Write() override;
};

}  // namespace fwd
