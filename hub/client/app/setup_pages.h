#pragma once
// The client's own setup pages (the hub locator's page, Addenda, PIN Pad) and its setup sheet:
// the pages in their order over the current workstation's records, run as a wizard on a first
// start. The windows show the sheet's model; after any result but Cancel, Apply writes the pages
// back in the same order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/hub_locator.h"
#include "pages/personal_page.h"
#include "pages/receipts_page.h"
#include "pages/services_page.h"
#include "ui/property_sheet.h"

namespace orlen {

class CPinPad;
class CWorkStation;

// The locator as a page: the host text and the port, the host resolved on leaving.
class CHubLocatorPage : public ui::CPropertyPage {
  public:
    explicit CHubLocatorPage(CHubLocator& locator) : locator_(locator) {}
    static std::string Caption() { return CHubLocator::Caption(); }
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnKillActive() override;

  private:
    CHubLocator& locator_;
    int port_ = 0;
};

// "Addenda": mail or phone orders, so that credit sales carry address verification.
class CAddendumsPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 138, kIdFlag = 1011;
    CAddendumsPage() = default;
    explicit CAddendumsPage(const std::uint8_t* servicesRecord);
    static std::string Caption() { return "Addenda"; }
    void DoDataExchange(ui::CDataExchange& dx) override { ui::DDX_Check(dx, kIdFlag, flag); }
    void SaveSettings(std::uint8_t* servicesRecord) const;
    int flag = 0;
};

// "PIN Pad": the model from the plug-ins' list and its port; Test/Reset runs the model's script
// on the port, Initialize reloads the models. The settings live in the CPinPad only.
class CPINPadPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 228, kIdModel = 1028, kIdPort = 1029, kIdTest = 1194,
                         kIdInitialize = 1195;
    explicit CPINPadPage(CPinPad& pad);
    static std::string Caption() { return "PIN Pad"; }
    void OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // The buttons: each asks first; false for other controls.
    bool OnClicked(int controlId);
    // The page's choice into the CPinPad.
    void Store();
    int model = -1, port = 0;

  private:
    CPinPad& pad_;
};

class ClientSetupSheet {
  public:
    // The records are the station's; without a model list (`pad` null) no PIN Pad page.
    ClientSetupSheet(const HubAddress& address, std::uint16_t port, CWorkStation* station,
                     CPinPad* pad, bool wizard);
    ClientSetupSheet(const ClientSetupSheet&) = delete;
    ClientSetupSheet& operator=(const ClientSetupSheet&) = delete;

    ui::CPropertySheet& Sheet() { return sheet_; }
    bool IsWizard() const { return wizard_; }
    std::vector<std::string> Captions() const { return captions_; }
    // The windows' text of the page at the index (its caption).
    const std::string& Caption(int index) const { return captions_.at(std::size_t(index)); }
    // The button that ends the sheet: "Finish" on the wizard's last page, else "Next >"; "OK"
    // outside wizard mode.
    std::string EndButtonText() const;

    // After OK or Finish: the hub address and port, then the pages' records in page order.
    void Apply(HubAddress& address, std::uint16_t& port);

  private:
    // Stand-ins for records the station lacks, so that every page has one to read.
    std::vector<std::uint8_t> blankPrinter_, blankServices_, blankMerchant_;
    std::uint8_t* printerRecord_;
    std::uint8_t* servicesRecord_;
    std::uint8_t* merchantRecord_;

  public:
    CHubLocator locator;
    CHubLocatorPage locatorPage{locator};
    CReceiptsPage receipts;
    CServicesPage services;
    CAddendumsPage addenda;
    std::unique_ptr<CPINPadPage> pinPad;
    CPersonalPage personal;

  private:
    ui::CPropertySheet sheet_;
    bool wizard_;
    std::vector<std::string> captions_;
};

}  // namespace orlen
