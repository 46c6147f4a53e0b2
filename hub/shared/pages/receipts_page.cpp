#include "pages/receipts_page.h"

#include "base/pstring.h"
#include "packet/amounts.h"
#include "pages/record_fields.h"

namespace orlen {

using namespace pages;

namespace {
constexpr std::size_t kPort = 10, kCopies = 20, kKind = 22, kModel = 24, kTitle = 34, kHeader = 76,
                      kDescription = 158, kDescriptionStep = 32, kFooter = 286, kAutomatic = 452,
                      kDialog = 454, kTaxRate = 460;
constexpr std::size_t kMerchantName = 9, kCity = 101, kState = 127, kZip = 130;
constexpr int kTitleMax = 40, kHeaderMax = 81, kDescriptionMax = 24, kDescriptionStored = 31,
              kFooterMax = 165, kCityMax = 40;
constexpr int kStandardKind = 1, kSpecialKind = 2;
}  // namespace

const char* const CReceiptsPage::kPorts[6] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"};
const char* const CReceiptsPage::kModels[4] = {"Star SP200", "Star SP312", "Star SP349",
                                               "Cititzen 3530"};

CReceiptsPage::CReceiptsPage(Byte* printerRecord, Byte* servicesRecord, const Byte* merchantRecord)
    : printDialog(printerRecord[kDialog]),
      port(RecordWord(printerRecord, kPort) - 1),
      model(RecordWord(printerRecord, kModel) - 1),
      automatic(printerRecord[kAutomatic]),
      copies(RecordWord(printerRecord, kCopies)),
      title(RecordText(printerRecord, kTitle)),
      header(RecordText(printerRecord, kHeader)),
      footer(RecordText(printerRecord, kFooter)),
      printer(RecordWord(printerRecord, kKind) == kStandardKind ? 0 : 1),
      servicesRecord_(servicesRecord),
      merchantRecord_(merchantRecord) {
    for (std::size_t n = 0; n < 4; ++n)
        descriptions[n] = RecordText(printerRecord, kDescription + kDescriptionStep * n);
    Byte text[24];
    FormatDecimal4(RecordDouble(servicesRecord, kTaxRate) * 100, text);
    taxRate = RecordText(text, 0);
}

void CReceiptsPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Check(dx, kIdDialog, printDialog);
    ui::DDX_CBIndex(dx, kIdPort, port);
    ui::DDX_CBIndex(dx, kIdModel, model);
    ui::DDX_Check(dx, kIdAutomatic, automatic);
    ui::DDX_Text(dx, kIdCopies, copies);
    ui::DDV_MinMaxInt(dx, copies, 0, 99);
    ui::DDX_Text(dx, kIdTitle, title);
    ui::DDV_MaxChars(dx, title, kTitleMax);
    ui::DDX_Text(dx, kIdHeader, header);
    ui::DDV_MaxChars(dx, header, kHeaderMax);
    for (int n = 0; n < 4; ++n) {
        ui::DDX_Text(dx, kIdDescriptions[n], descriptions[n]);
        ui::DDV_MaxChars(dx, descriptions[n], kDescriptionMax);
    }
    ui::DDX_Text(dx, kIdFooter, footer);
    ui::DDV_MaxChars(dx, footer, kFooterMax);
    ui::DDX_Text(dx, kIdTax, taxRate);
    ui::DDX_Radio(dx, kIdStandard, printer);
}

void CReceiptsPage::OnInitDialog() {
    Controls()[kIdPort].items.assign(std::begin(kPorts), std::end(kPorts));
    Controls()[kIdModel].items.assign(std::begin(kModels), std::end(kModels));
    EnableSpecialPrinter(printer != 0);
}

bool CReceiptsPage::OnSetActive() {
    if (merchantRecord_ != nullptr) {
        if (title.empty()) title = DefaultTitle(merchantRecord_);
        if (header.empty()) header = DefaultHeader(merchantRecord_);
    }
    // The first showing too, so that the defaults are seen.
    CPropertyPage::OnSetActive();
    return UpdateData(false);
}

bool CReceiptsPage::OnClicked(int id) {
    if (id != kIdStandard && id != kIdSpecial) return false;
    EnableSpecialPrinter(id == kIdSpecial);
    return true;
}

void CReceiptsPage::EnableSpecialPrinter(bool on) {
    for (int id : {kIdPortLabel, kIdPort, kIdModelLabel, kIdModel}) Controls().Enable(id, on);
}

std::string CReceiptsPage::DefaultTitle(const Byte* merchant) {
    return RecordText(merchant, kMerchantName, kTitleMax);
}

std::string CReceiptsPage::DefaultHeader(const Byte* merchant) {
    std::string text = RecordText(merchant, kCity, kCityMax) + ", " + RecordText(merchant, kState) +
                       "  " + RecordText(merchant, kZip);
    return text.substr(0, kHeaderMax);
}

void CReceiptsPage::SaveSettings(Byte* record) const {
    SetRecordWord(record, kPort, port + 1);
    SetRecordWord(record, kModel, model + 1);
    record[kAutomatic] = Byte(automatic);
    SetRecordWord(record, kCopies, copies);
    record[kDialog] = Byte(printDialog);
    if (servicesRecord_ != nullptr) {
        Byte text[256];
        SetRecordText(text, 0, taxRate, 255);
        double rate = 0;
        PStrToAmount(text, rate);
        SetRecordDouble(servicesRecord_, kTaxRate, rate * 0.01);
    }
    SetRecordText(record, kTitle, title, kTitleMax);
    SetRecordText(record, kHeader, header, kHeaderMax);
    for (std::size_t n = 0; n < 4; ++n)
        SetRecordText(record, kDescription + kDescriptionStep * n, descriptions[n],
                      kDescriptionStored);
    SetRecordText(record, kFooter, footer, kFooterMax);
    SetRecordWord(record, kKind, printer == 1 ? kSpecialKind : kStandardKind);
}

}  // namespace orlen
