#pragma once
// The "Services" page: which transaction types a workstation may enter, the two check guarantee
// services, and whether a new transaction starts as Take or Send, over the service settings
// record ('SerV', 468 bytes). The flags lie at 29-35 in page order (type 5 at 31).
#include <cstdint>
#include <string>

#include "ui/property_sheet.h"

namespace orlen {

class CServicesPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 135;
    static constexpr int kIdTake = 1034, kIdSend = 1035;
    // Sale, Authorize Only, Post Authorization, Return/Credit, Void, driver's license, MICR.
    static constexpr int kBoxIds[7] = {1011, 1078, 1079, 1080, 1081, 1082, 1083};
    static const char* const kBoxTexts[7];

    // Every box clear and no sales type chosen.
    CServicesPage() = default;
    explicit CServicesPage(const std::uint8_t* servicesRecord);
    static std::string Caption() { return "Services"; }

    void DoDataExchange(ui::CDataExchange& dx) override;
    // With a sheet pointer the sheet shows "Finish"; the controls are not reloaded.
    bool OnSetActive() override;
    void SaveSettings(std::uint8_t* servicesRecord) const;

    // Set by the sheet's owner when the page is its last page.
    ui::CPropertySheet* sheet = nullptr;
    int flags[7] = {};
    int salesType = -1;  // 0 Take, 1 Send
};

}  // namespace orlen
