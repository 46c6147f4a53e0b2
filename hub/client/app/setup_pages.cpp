#include "setup_pages.h"

#include "setup/workstation.h"
#include "startup/pin_pad.h"
#include "win32/message_box.h"

namespace orlen {

namespace {
constexpr std::size_t kAddressVerification = 105;
constexpr char kTestQuestion[] =
    "Do you wish to test and reset the PIN Pad?  It may take several minutes.";
constexpr char kInitializeQuestion[] =
    "Do you really wish to initialize the PIN Pad?  Do so only if instructed by your bank.";
const char* const kPorts[6] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"};

bool AskYes(const char* text) {
    return win32::message_box({}, text, "", win32::kMbYesNo | win32::kMbIconQuestion) ==
           win32::kIdYes;
}
}  // namespace

void CHubLocatorPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, CHubLocator::kIdHostText, locator_.hostText);
    port_ = locator_.port;
    ui::DDX_Text(dx, CHubLocator::kIdPort, port_);
    ui::DDV_MinMaxInt(dx, port_, 0, 65535);
    if (dx.m_bSaveAndValidate && !dx.Failed()) locator_.port = std::uint16_t(port_);
    if (!dx.m_bSaveAndValidate) Controls()[CHubLocator::kIdStatus].text = locator_.statusText;
}

bool CHubLocatorPage::OnKillActive() {
    if (!UpdateData(true) || !locator_.OnKillActive()) return false;
    Controls()[CHubLocator::kIdStatus].text = locator_.statusText;
    return true;
}

CAddendumsPage::CAddendumsPage(const std::uint8_t* record) : flag(record[kAddressVerification]) {}

void CAddendumsPage::SaveSettings(std::uint8_t* record) const {
    record[kAddressVerification] = std::uint8_t(flag);
}

CPINPadPage::CPINPadPage(CPinPad& pad)
    : model(pad.modelIndex), port(pad.line.port - 1), pad_(pad) {}

void CPINPadPage::OnInitDialog() {
    auto& models = Controls()[kIdModel];
    models.items.clear();
    for (int i = 0; i < pad_.modelCount; ++i) {
        const std::uint8_t* entry = pad_.models + std::size_t(i) * kPinPadModelSize;
        const std::size_t length = entry[26] < 31 ? entry[26] : 31;
        models.items.emplace_back(reinterpret_cast<const char*>(entry + 27), length);
    }
    Controls()[kIdPort].items.assign(std::begin(kPorts), std::end(kPorts));
    // A selection beyond the list selects the first model.
    const int selected =
        pad_.modelIndex >= 0 && pad_.modelIndex < pad_.modelCount ? pad_.modelIndex : 0;
    models.value = models.items.empty() ? -1 : selected;
}

void CPINPadPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_CBIndex(dx, kIdModel, model);
    ui::DDX_CBIndex(dx, kIdPort, port);
}

void CPINPadPage::Store() {
    pad_.modelIndex = std::int16_t(model);
    pad_.line.port = std::int16_t(port + 1);
}

bool CPINPadPage::OnClicked(int id) {
    if (id == kIdTest) {
        if (!AskYes(kTestQuestion)) return true;
        UpdateData(true);
        Store();
        pad_.Test();
        return true;
    }
    if (id == kIdInitialize) {
        if (!AskYes(kInitializeQuestion)) return true;
        UpdateData(true);
        Store();
        pad_.LoadModels();
        return true;
    }
    return false;
}

namespace {
std::uint8_t* RecordOr(std::uint8_t* record, std::vector<std::uint8_t>& blank, std::size_t size) {
    if (record != nullptr) return record;
    blank.assign(size, 0);
    return blank.data();
}
}  // namespace

ClientSetupSheet::ClientSetupSheet(const HubAddress& address, std::uint16_t port,
                                   CWorkStation* station, CPinPad* pad, bool wizard)
    : printerRecord_(RecordOr(station ? station->printerRecord : nullptr, blankPrinter_, 518)),
      servicesRecord_(RecordOr(station ? station->ServicesRecord() : nullptr, blankServices_, 468)),
      merchantRecord_(RecordOr(station ? station->MerchantRecord() : nullptr, blankMerchant_, 344)),
      locator(address, port),
      receipts(printerRecord_, servicesRecord_, merchantRecord_),
      services(servicesRecord_),
      addenda(servicesRecord_),
      pinPad(pad != nullptr ? std::make_unique<CPINPadPage>(*pad) : nullptr),
      personal(servicesRecord_),
      sheet_("Setup"),
      wizard_(wizard) {
    sheet_.AddPage(&locatorPage);
    sheet_.AddPage(&receipts);
    sheet_.AddPage(&services);
    sheet_.AddPage(&addenda);
    captions_ = {CHubLocatorPage::Caption(), CReceiptsPage::Caption(), CServicesPage::Caption(),
                 CAddendumsPage::Caption()};
    if (pinPad) {
        sheet_.AddPage(pinPad.get());
        captions_.push_back(CPINPadPage::Caption());
    }
    sheet_.AddPage(&personal);
    captions_.push_back(CPersonalPage::Caption());
    if (wizard_) {
        sheet_.SetWizardMode();
        personal.sheet = &sheet_;
    }
}

std::string ClientSetupSheet::EndButtonText() const {
    if (!wizard_) return "OK";
    return sheet_.FinishText().empty() ? "Next >" : sheet_.FinishText();
}

void ClientSetupSheet::Apply(HubAddress& address, std::uint16_t& port) {
    locator.Apply(address, port);
    receipts.SaveSettings(printerRecord_);
    services.SaveSettings(servicesRecord_);
    addenda.SaveSettings(servicesRecord_);
    if (pinPad) pinPad->Store();
    personal.SaveSettings(servicesRecord_);
}

}  // namespace orlen
