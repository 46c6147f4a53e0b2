#include "pages/page_layouts.h"

#include "pages/card_types_page.h"
#include "pages/personal_page.h"
#include "pages/receipts_page.h"
#include "pages/services_page.h"

namespace orlen {

using K = ui::ControlKind;

ui::PageLayout ReceiptsLayout() {
    return {{K::kGroup, 0, "Printer"},
            {K::kRadioFirst, CReceiptsPage::kIdStandard, "Standard &Printer"},
            {K::kRadio, CReceiptsPage::kIdSpecial, "&Special Receipt Printer"},
            {K::kCheck, CReceiptsPage::kIdDialog, "Use Print &Dialog"},
            {K::kLabel, CReceiptsPage::kIdPortLabel, "P&ort:"},
            {K::kList, CReceiptsPage::kIdPort, ""},
            {K::kLabel, CReceiptsPage::kIdModelLabel, "T&ype:"},
            {K::kList, CReceiptsPage::kIdModel, ""},
            {K::kGroup, 0, "Options"},
            {K::kCheck, CReceiptsPage::kIdAutomatic, "&Automatically print receipt"},
            {K::kLabel, 0, "&copies:"},
            {K::kEdit, CReceiptsPage::kIdCopies, ""},
            {K::kLabel, 0, "Tax &Rate:"},
            {K::kEdit, CReceiptsPage::kIdTax, ""},
            {K::kGroup, 0, "Message"},
            {K::kLabel, 0, "&Title:"},
            {K::kEdit, CReceiptsPage::kIdTitle, ""},
            {K::kLabel, 0, "&Header:"},
            {K::kMultiline, CReceiptsPage::kIdHeader, ""},
            {K::kLabel, 0, "Description &1:"},
            {K::kEdit, CReceiptsPage::kIdDescriptions[0], ""},
            {K::kLabel, 0, "Description &2:"},
            {K::kEdit, CReceiptsPage::kIdDescriptions[1], ""},
            {K::kLabel, 0, "Description &3:"},
            {K::kEdit, CReceiptsPage::kIdDescriptions[2], ""},
            {K::kLabel, 0, "Description &4:"},
            {K::kEdit, CReceiptsPage::kIdDescriptions[3], ""},
            {K::kLabel, 0, "&Footer:"},
            {K::kMultiline, CReceiptsPage::kIdFooter, ""}};
}

ui::PageLayout ServicesLayout() {
    ui::PageLayout l = {{K::kGroup, 0, "Allowable Transactions"}};
    for (int i = 0; i < 7; ++i) {
        if (i == 5) l.push_back({K::kGroup, 0, "Check Guarantee"});
        l.push_back({K::kCheck, CServicesPage::kBoxIds[i], CServicesPage::kBoxTexts[i]});
    }
    l.push_back({K::kGroup, 0, "Sales Type Default"});
    l.push_back({K::kRadioFirst, CServicesPage::kIdTake, "&Take (Customer is present)"});
    l.push_back({K::kRadio, CServicesPage::kIdSend, "S&end (Mail or Phone Order)"});
    return l;
}

ui::PageLayout PersonalLayout() {
    return {{K::kGroup, 0, "Identification"},
            {K::kLabel, 0, "&Operator ID:"},
            {K::kEdit, CPersonalPage::kIdOperator, ""},
            {K::kLabel, 0, "&Initials:"},
            {K::kEdit, CPersonalPage::kIdInitials, ""},
            {K::kLabel, 0, "&Department:"},
            {K::kEdit, CPersonalPage::kIdDepartment, ""},
            {K::kLabel, 0, "&Name:"},
            {K::kEdit, CPersonalPage::kIdName, ""},
            {K::kGroup, 0, "New Transaction Defaults"},
            {K::kLabel, 0, "&Card Type:"},
            {K::kList, CPersonalPage::kIdCategory, ""},
            {K::kLabel, 0, "&Type:"},
            {K::kList, CPersonalPage::kIdType, ""},
            {K::kGroup, 0, "Preferences"},
            {K::kCheck, CPersonalPage::kIdConfirmBatch, "Confirm Delete &Batch"},
            {K::kCheck, CPersonalPage::kIdConfirmTransaction, "Confirm Delete or &Void Transaction"}};
}

ui::PageLayout CardTypesLayout() {
    ui::PageLayout l;
    for (const CCardTypesPage::RowIds& row : CCardTypesPage::kRows) {
        l.push_back({K::kGroup, 0, row.text});
        l.push_back({K::kCheck, row.accept, "Accept"});
        if (row.deposit != 0) l.push_back({K::kCheck, row.deposit, "Deposit"});
        l.push_back({K::kLabel, 0, "Rate:"});
        l.push_back({K::kEdit, row.rate, ""});
        l.push_back({K::kLabel, 0, "Charge:"});
        l.push_back({K::kEdit, row.charge, ""});
    }
    return l;
}

}  // namespace orlen
