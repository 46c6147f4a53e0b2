#pragma once
// The POS-Ports page with its "POS-Port Options" and "Store Index" dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/admin_page.h"

namespace fwd {

struct PosportRow {
    std::int32_t id = -1;
    std::string name, comPort;
    std::int32_t write = 0;
    std::string map;
};

// One row of the options dialog's store list.
struct PosportStore {
    std::int32_t store = 0;
    std::string name, index;
};

class CStoreIndexDlg : public CAdminDialog {
  public:
    static constexpr int kIndexId = 1090, kStoreId = 1091;
    // Adding: `current` -1; changing an index: the row's store and index.
    CStoreIndexDlg(const StoreNames& storeNames, const std::vector<PosportStore>& storeList,
                   std::int32_t current = -1, std::string formerIndex = {})
        : index(formerIndex),
          formerIndex(std::move(formerIndex)),
          addMode(current < 0),
          current(current),
          storeNames_(storeNames),
          storeList_(storeList) {}
    const char* Caption() const override { return "Store Index"; }
    void OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnOK() override;

    std::string index, formerIndex;
    bool addMode;
    std::int32_t current, chosen = -1;
    // The list's entries (sorted by name) and their store ids.
    std::vector<std::string> names;
    std::vector<std::int32_t> ids;
    int selected = -1;

  private:
    const StoreNames& storeNames_;
    const std::vector<PosportStore>& storeList_;
};

class CPosportOptionsDlg : public CAdminDialog {
  public:
    static constexpr int kNameId = 1080, kComPortId = 1081, kStoresId = 1082, kAddId = 1083,
                         kDeleteId = 1084, kSetIndexId = 1085;
    CPosportOptionsDlg(CAdminSheet& sheet, const std::vector<PosportRow>& posports)
        : sheet_(sheet), posports_(posports) {}
    const char* Caption() const override { return "POS-Port Options"; }
    void OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnOK() override;
    bool OnEvent(int id, ui::PageEvent event) override;

    void OnAddStore();
    void OnDeleteStore();
    void OnSetIndex();

    std::string name = "New Posport", comPort, map;
    std::string formerName, formerComPort;
    std::vector<std::string> comPorts;
    std::vector<PosportStore> stores;
    int selected = -1;
    bool changed = false;

  private:
    CAdminSheet& sheet_;
    const std::vector<PosportRow>& posports_;
};

class CPosportsPage : public CAdminPage {
  public:
    static constexpr int kTemplate = 134;
    static constexpr int kListId = 1070, kAddId = 1071, kDeleteId = 1072, kConfigureId = 1073;
    using CAdminPage::CAdminPage;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnEvent(int id, ui::PageEvent event) override;

    void OnAdd() override;
    void OnConfigure() override;
    void OnDelete() override;
    // The "Num of Stores" of a map: its entries of stores that exist.
    int StoreCount(const std::string& map) const;

    std::vector<PosportRow> rows;
    int selected = -1;
    std::vector<std::string> deletedIds;
    std::int32_t count = 0;
    bool changed = false;

  protected:
    void Fill() override;
    void Write() override;
};

}  // namespace fwd
