#include "pages/personal_page.h"

#include <algorithm>

#include "pages/record_fields.h"

namespace orlen {

using namespace pages;

namespace {
constexpr std::size_t kCategory = 8, kType = 10, kConfirmTransaction = 37, kConfirmBatch = 40,
                      kOperator = 113, kInitials = 125, kName = 129, kDepartment = 431;
constexpr int kOperatorMax = 11, kInitialsMax = 3, kNameMax = 31, kDepartmentMax = 5;
}  // namespace

const char* const CPersonalPage::kCategories[6] = {"Credit Card", "T & E",         "Debit ATM",
                                                   "Check/MICR",  "Check/License", "Private Label"};
const char* const CPersonalPage::kTypes[6] = {"Sale & Deposit",     "Authorize Only (NO DEPOSIT)",
                                              "Return/Credit",      "Void",
                                              "Post Authorization", ""};

CPersonalPage::CPersonalPage(const Byte* record)
    : category(std::max(0, RecordWord(record, kCategory) - 1)),
      type(std::max(0, RecordWord(record, kType) - 1)),
      confirmTransaction(record[kConfirmTransaction]),
      confirmBatch(record[kConfirmBatch]),
      operatorId(RecordText(record, kOperator)),
      initials(RecordText(record, kInitials)),
      department(RecordText(record, kDepartment)),
      name(RecordText(record, kName)) {}

void CPersonalPage::OnInitDialog() {
    // The lists' items are the template's; a list shows them before its selection is set.
    Controls()[kIdCategory].items.assign(std::begin(kCategories), std::end(kCategories));
    Controls()[kIdType].items.assign(std::begin(kTypes), std::end(kTypes));
}

void CPersonalPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_CBIndex(dx, kIdCategory, category);
    ui::DDX_Check(dx, kIdConfirmTransaction, confirmTransaction);
    ui::DDX_Text(dx, kIdDepartment, department);
    ui::DDV_MaxChars(dx, department, kDepartmentMax);
    ui::DDX_Text(dx, kIdInitials, initials);
    ui::DDV_MaxChars(dx, initials, kInitialsMax);
    ui::DDX_Text(dx, kIdOperator, operatorId);
    ui::DDV_MaxChars(dx, operatorId, kOperatorMax);
    ui::DDX_Text(dx, kIdName, name);
    ui::DDV_MaxChars(dx, name, kNameMax);
    ui::DDX_CBIndex(dx, kIdType, type);
    ui::DDX_Check(dx, kIdConfirmBatch, confirmBatch);
}

bool CPersonalPage::OnSetActive() {
    if (sheet != nullptr) sheet->SetFinishText("Finish");
    return true;
}

void CPersonalPage::SaveSettings(Byte* record) const {
    SetRecordWord(record, kCategory, std::max(1, category + 1));
    SetRecordWord(record, kType, std::max(1, type + 1));
    record[kConfirmTransaction] = Byte(confirmTransaction);
    record[kConfirmBatch] = Byte(confirmBatch);
    SetRecordText(record, kOperator, operatorId, kOperatorMax);
    SetRecordText(record, kInitials, initials, kInitialsMax);
    SetRecordText(record, kName, name, kNameMax);
    SetRecordText(record, kDepartment, department, kDepartmentMax);
}

}  // namespace orlen
