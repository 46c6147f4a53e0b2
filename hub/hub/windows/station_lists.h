#pragma once
// The workstation and merchant windows without a toolkit: their rows and sorting, New, Modify
// and Delete, and the sheets that edit one entry. An entry whose address is 0 is a merchant
// account; the hub's own default station is listed in neither window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/types.h"
#include "pages/card_types_page.h"
#include "pages/personal_page.h"
#include "pages/receipts_page.h"
#include "pages/services_page.h"
#include "ui/property_sheet.h"
#include "windows/station_pages.h"

namespace orlen {

class CWorkStation;

// The workstation sheet: merchant choice, services, administrative options, personal.
struct WorkStationSheet {
    explicit WorkStationSheet(CWorkStation* entry, bool wizard);
    ui::CPropertySheet sheet;
    CChooseMerchantPage merchant;
    CServicesPage services;
    CWorkStationAdminPage admin;
    CPersonalPage personal;
};

// The merchant sheet: identifier, merchant, receipts, card types, services.
struct MerchantSheet {
    explicit MerchantSheet(CWorkStation* entry, bool wizard);
    ui::CPropertySheet sheet;
    CMerchantIDDlg identifier;
    CMerchantPage merchant;
    CReceiptsPage receipts;
    CCardTypesPage cards;
    CServicesPage services;
};

// What the windows do for the models: the setup password, the Identify Workstation dialog and
// the two sheets (each true for OK).
struct StationUi {
    std::function<bool()> checkSetupPassword;
    std::function<bool(CIdentifyWorkStationDlg&)> identify;
    std::function<bool(WorkStationSheet&)> runWorkStationSheet;
    std::function<bool(MerchantSheet&)> runMerchantSheet;
};

class CStationListPanel {
  public:
    enum class Kind { kWorkStations, kMerchants };
    struct Row {
        CWorkStation* entry;
        int image;  // 1 while the entry has an open batch
        std::vector<std::string> texts;
    };

    CStationListPanel(Kind kind, StationUi& ui) : kind_(kind), ui_(ui) {}
    Kind GetKind() const { return kind_; }
    static std::vector<std::string> Headers(Kind kind);

    // Each column a quarter of the list's width at first; a text wider than the column's
    // remembered width (at first its header's plus "GG") widens the column to it plus "GG".
    // Columns never narrow.
    void InitColumns(int listWidth, std::function<int(const std::string&)> textWidth);
    std::vector<int> columnWidths;

    // The window is there (rows in list order) or gone; without it rows are not kept.
    void Open();
    void Close() { open_ = false; rows.clear(); }
    bool IsOpen() const { return open_; }
    void Refresh();
    void OnHeaderClick(int column);

    // The buttons; each is true when it changed something.
    bool OnNew();
    bool OnModify();
    bool OnDelete();
    bool CanModify() const { return selected >= 0 && selected < int(rows.size()); }

    // A new entry from the panel's new address, edited in its sheet; null when cancelled.
    CWorkStation* CreateWorkStation(bool wizard);
    CWorkStation* CreateMerchantAccount(bool wizard);
    bool EditWorkStation(CWorkStation* entry, bool wizard);
    bool EditMerchantAccount(CWorkStation* entry, bool wizard);

    std::vector<Row> rows;
    int selected = -1;
    int sortColumn = 0, lastSortColumn = 0;
    bool ascending = true;
    // The Identify Workstation dialog keeps its text between showings.
    CIdentifyWorkStationDlg identify;
    Byte newAddress[36] = {};

  private:
    bool Eligible(CWorkStation* entry) const;
    Row MakeRow(CWorkStation* entry) const;
    void InsertRow(CWorkStation* entry);
    void Fit(const Row& row);

    std::function<int(const std::string&)> textWidth_;
    std::vector<int> remembered_;
    Kind kind_;
    StationUi& ui_;
    bool open_ = false;
};

}  // namespace orlen
