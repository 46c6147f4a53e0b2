#pragma once
// The "Receipts" page: the receipt printer (a standard printer, or a special receipt printer on a
// serial port with its model), automatic receipts and copies, the sales tax rate and the
// receipt's texts, over the printer settings record ('PrtS', 518 bytes) and, for the tax rate,
// the service settings record ('SerV').
#include <cstdint>
#include <string>

#include "ui/property_sheet.h"

namespace orlen {

class CReceiptsPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 134;
    static constexpr int kIdStandard = 1072, kIdSpecial = 1073, kIdDialog = 1011,
                         kIdPortLabel = 1161, kIdPort = 1063, kIdModelLabel = 1162, kIdModel = 1074,
                         kIdAutomatic = 1075, kIdCopies = 1076, kIdTax = 1013, kIdTitle = 1004,
                         kIdHeader = 1077, kIdFooter = 1017;
    static constexpr int kIdDescriptions[4] = {1005, 1014, 1015, 1016};
    static const char* const kPorts[6];
    static const char* const kModels[4];

    // Both indexes and the radio index -1, the rest empty.
    CReceiptsPage() = default;
    // Both records are kept: the services record gets the tax rate on save. The merchant record
    // (may be null) gives the defaults of an empty title and header.
    CReceiptsPage(std::uint8_t* printerRecord, std::uint8_t* servicesRecord,
                  const std::uint8_t* merchantRecord = nullptr);
    static std::string Caption() { return "Receipts"; }

    void DoDataExchange(ui::CDataExchange& dx) override;
    // The special printer's controls follow the radio choice.
    void OnInitDialog() override;
    // An empty title or header takes its default in the members (never in the record), then the
    // controls are loaded.
    bool OnSetActive() override;
    // "Standard &Printer" and "&Special Receipt Printer" clicked; false for other controls.
    bool OnClicked(int controlId);
    void SaveSettings(std::uint8_t* printerRecord) const;

    // The merchant's name and "city, ST  ZIP" as the defaults of the title and the header.
    static std::string DefaultTitle(const std::uint8_t* merchantRecord);
    static std::string DefaultHeader(const std::uint8_t* merchantRecord);

    int printDialog = 0, port = -1, model = -1, automatic = 0, copies = 0;
    std::string title, header, descriptions[4], footer, taxRate;
    int printer = -1;  // 0 standard, 1 special

  private:
    void EnableSpecialPrinter(bool on);

    std::uint8_t* servicesRecord_ = nullptr;
    const std::uint8_t* merchantRecord_ = nullptr;
};

}  // namespace orlen
