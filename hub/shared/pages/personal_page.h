#pragma once
// The "Personal" page: the clerk's operator id, initials, department and name, the card category
// and transaction type a new transaction starts with, and the two confirmations, over the
// service settings record ('SerV').
#include <cstdint>
#include <string>

#include "ui/property_sheet.h"

namespace orlen {

class CPersonalPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 137;
    static constexpr int kIdOperator = 1004, kIdInitials = 1100, kIdDepartment = 1012,
                         kIdName = 1101, kIdCategory = 1016, kIdType = 1044, kIdConfirmBatch = 1102,
                         kIdConfirmTransaction = 1028;
    static const char* const kCategories[6];
    // The sixth item is empty and stores type 6.
    static const char* const kTypes[6];

    CPersonalPage() = default;
    explicit CPersonalPage(const std::uint8_t* servicesRecord);
    static std::string Caption() { return "Personal"; }

    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnInitDialog() override;
    bool OnSetActive() override;
    void SaveSettings(std::uint8_t* servicesRecord) const;

    // Set by the sheet's owner when the page ends a sheet that may be a wizard.
    ui::CPropertySheet* sheet = nullptr;
    int category = 0, type = 0;  // list indexes
    int confirmTransaction = 0, confirmBatch = 0;
    std::string operatorId, initials, department, name;
};

}  // namespace orlen
