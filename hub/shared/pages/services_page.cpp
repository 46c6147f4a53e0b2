#include "pages/services_page.h"

namespace orlen {

namespace {
constexpr std::size_t kSalesType = 26, kFirstFlag = 29;
constexpr int kTake = 1, kSend = 2;
}  // namespace

const char* const CServicesPage::kBoxTexts[7] = {"&Sale && Deposit",
                                                 "&Authorize Only (NO DEPOSIT)",
                                                 "&Post Authorization",
                                                 "&Return/Credit",
                                                 "&Void",
                                                 "Check Guarantee &Driver's License",
                                                 "Check Guarantee &MICR"};

CServicesPage::CServicesPage(const std::uint8_t* record) {
    for (std::size_t i = 0; i < 7; ++i) flags[i] = record[kFirstFlag + i];
    salesType = record[kSalesType] == kTake ? 0 : 1;
}

void CServicesPage::DoDataExchange(ui::CDataExchange& dx) {
    for (std::size_t i = 0; i < 7; ++i) ui::DDX_Check(dx, kBoxIds[i], flags[i]);
    ui::DDX_Radio(dx, kIdTake, salesType);
}

bool CServicesPage::OnSetActive() {
    if (sheet != nullptr) sheet->SetFinishText("Finish");
    return true;
}

void CServicesPage::SaveSettings(std::uint8_t* record) const {
    for (std::size_t i = 0; i < 7; ++i) record[kFirstFlag + i] = std::uint8_t(flags[i]);
    record[kSalesType] = salesType == 1 ? kSend : kTake;
}

}  // namespace orlen
