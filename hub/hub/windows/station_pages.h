#pragma once
// The hub's own pages of the workstation and merchant sheets, without a toolkit: the Identify
// Workstation dialog, the workstation's merchant choice and its administrative options, the
// merchant identifier and the merchant's address.
#include <cstdint>
#include <functional>
#include <string>

#include "base/types.h"
#include "pages/item_lists.h"
#include "ui/property_sheet.h"

namespace orlen {

class CWorkStation;

// Dialog 308: the typed text and what resolving it gave.
struct CIdentifyWorkStationDlg {
    static constexpr int kIdd = 308, kIdText = 1024;
    std::string typed, addressText, nameText;
};
// A dotted IPv4 text becomes the address (no name); otherwise the host look-up's first address
// with the typed text as name. False when neither worked.
bool ResolveWorkStationAddress(CIdentifyWorkStationDlg& dialog);
// Tests replace the host look-up (name -> dotted address, empty when not found).
void SetHostLookup(std::function<std::string(const std::string&)> lookup);

// "Merchant" (148): the merchant account the workstation uses.
class CChooseMerchantPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 148, kIdList = 1035, kIdNew = 1037;
    explicit CChooseMerchantPage(CWorkStation* entry) : entry_(entry) {}
    static std::string Caption() { return "Merchant"; }
    void OnInitDialog() override { Fill(); }
    bool OnKillActive() override;
    bool OnClicked(int controlId);
    // New Merchant: makes a merchant account (set by the sheet's owner); true when one was made.
    std::function<bool()> newMerchant;
    CWorkStation* chosen = nullptr;

  private:
    void Fill();
    CWorkStation* entry_;
    std::vector<CWorkStation*> accounts_;
};

// "Administrative" (307): the options the hub grants the workstation (services bytes 101-104).
class CWorkStationAdminPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 307, kIdViewAll = 1019, kIdSettle = 1021, kIdBatches = 1028,
                         kIdSwitch = 1045;
    explicit CWorkStationAdminPage(const Byte* servicesRecord);
    static std::string Caption() { return "Administrative"; }
    void DoDataExchange(ui::CDataExchange& dx) override;
    void Store(Byte* servicesRecord) const;
    int viewOwn = 0, settle = 0, batches = 0, switchMerchants = 0;
};

// "Merchant Identifier" (305): a name of letters and digits, unique among all entries.
class CMerchantIDDlg : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 305, kIdName = 1012, kLimit = 20;
    CMerchantIDDlg(const Byte* identity, CWorkStation* entry);
    static std::string Caption() { return "Merchant Identifier"; }
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnKillActive() override;
    // The entry's new address: 0 and the identifier.
    void CopyOut(Byte* identity) const;
    std::string identifier;

  private:
    CWorkStation* entry_;
};

// "Merchant" (133): the merchant record's name and address, each cut to its typed limit.
class CMerchantPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 133;
    struct Field {
        int id;
        const char* label;
        int limit;
        std::size_t offset;
    };
    static const Field kFields[8];
    static constexpr int kIdState = 1070;
    // The agency's item list goes below the "Address" box, its edits bound to the entry.
    CMerchantPage(const Byte* merchantRecord, CWorkStation* entry);
    ~CMerchantPage() override { items.Clear(); }
    static std::string Caption() { return "Merchant"; }
    // The primary agency's item list.
    void OnInitDialog() override;
    // The agency chosen in the setup since then has its list shown instead.
    bool OnSetActive() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void Store(Byte* merchantRecord) const;
    std::string texts[8];

    CItemListRenderer items;
    int agency = 0;
    // Counts the renderings: the window makes the list's controls again when it changes.
    int renderings = 0;

  private:
    void RenderAgencyList(int number);
    CWorkStation* entry_;
};

}  // namespace orlen
