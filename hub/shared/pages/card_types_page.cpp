#include "pages/card_types_page.h"

#include "pages/record_fields.h"

namespace orlen {

using namespace pages;

namespace {
constexpr std::size_t kAccept = 0, kDeposit = 1, kRate = 4, kCharge = 12;
constexpr int kChecks = 9;
}  // namespace

const CCardTypesPage::RowIds CCardTypesPage::kRows[9] = {
    {"&Visa", 1, 1011, 1084, 1013, 1014},
    {"&MasterCard", 2, 1085, 1086, 1017, 1018},
    {"&American Express", 3, 1019, 1020, 1021, 1022},
    {"&Carte Blanche", 4, 1023, 1024, 1025, 1026},
    {"&Diner's Club", 5, 1027, 1028, 1029, 1030},
    {"D&iscover Card", 6, 1087, 1088, 1089, 1034},
    {"&JCB", 7, 1035, 1036, 1037, 1038},
    // The engine calls this entry "Other"; the page keeps its own name for it.
    {"&Private Label", 8, 1039, 1040, 1041, 1042},
    {"&Checks", 9, 1043, 0, 1045, 1046},
};

CCardTypesPage::CCardTypesPage(const Byte* record) {
    for (int i = 1; i <= kChecks; ++i) {
        const Byte* entry = record + kHead + kEntrySize * std::size_t(i);
        rows[i].accept = entry[kAccept];
        rows[i].deposit = i == kChecks ? 0 : entry[kDeposit];
        rows[i].rate = RecordDouble(entry, kRate);
        rows[i].charge = RecordDouble(entry, kCharge);
    }
}

void CCardTypesPage::DoDataExchange(ui::CDataExchange& dx) {
    for (const RowIds& r : kRows) {
        Row& row = rows[r.entry];
        ui::DDX_Check(dx, r.accept, row.accept);
        if (r.deposit != 0) ui::DDX_Check(dx, r.deposit, row.deposit);
    }
    for (const RowIds& r : kRows) {
        Row& row = rows[r.entry];
        ui::DDX_Text(dx, r.rate, row.rate);
        ui::DDX_Text(dx, r.charge, row.charge);
    }
}

bool CCardTypesPage::OnClicked(int id) {
    for (const RowIds& r : kRows) {
        if (r.deposit == 0) continue;
        if (id == r.accept) {
            if (Controls()[r.accept].value == 0) Controls()[r.deposit].value = 0;
            return true;
        }
        if (id == r.deposit) {
            if (Controls()[r.deposit].value != 0) Controls()[r.accept].value = 1;
            return true;
        }
    }
    return id == kRows[8].accept;
}

void CCardTypesPage::SaveSettings(Byte* record) const {
    for (int i = 1; i <= kChecks; ++i) {
        Byte* entry = record + kHead + kEntrySize * std::size_t(i);
        entry[kAccept] = Byte(rows[i].accept);
        if (i != kChecks) entry[kDeposit] = Byte(rows[i].deposit);
        SetRecordDouble(entry, kRate, rows[i].rate);
        SetRecordDouble(entry, kCharge, rows[i].charge);
    }
}

}  // namespace orlen
