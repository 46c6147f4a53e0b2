#pragma once
// The "Card Types" page: for nine card issuers whether the merchant accepts the card, whether its
// sales are deposited, and the discount rate and charge per transaction, over the card settings
// record ('CarD', 368 bytes: entry i at 8 + 36i). ATM/Debit (entry 0) has no row; Checks no
// deposit box. A deposited card type is always accepted.
#include <cstdint>
#include <string>

#include "ui/property_sheet.h"

namespace orlen {

class CCardTypesPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 136;
    static constexpr std::size_t kHead = 8, kEntrySize = 36;
    struct RowIds {
        const char* text;
        int entry, accept, deposit, rate, charge;  // deposit 0: none
    };
    // In the template's order, top to bottom.
    static const RowIds kRows[9];

    // Every flag clear and every amount 0.
    CCardTypesPage() = default;
    // Copies entries 1 to 9; the record is not kept.
    explicit CCardTypesPage(const std::uint8_t* cardRecord);
    static std::string Caption() { return "Card Types"; }

    void DoDataExchange(ui::CDataExchange& dx) override;
    // A box was clicked and has its new state: Accept cleared clears Deposit, Deposit checked
    // checks Accept. False for a control that is no box of the page.
    bool OnClicked(int controlId);
    // Writes the members back; the head, bytes 2-3 and 20-35 of each entry, entry 0 and the
    // Checks deposit byte stay as they are.
    void SaveSettings(std::uint8_t* cardRecord) const;

    struct Row {
        int accept = 0, deposit = 0;
        double rate = 0, charge = 0;
    };
    // By card-type index; index 0 is not used.
    Row rows[10];
};

}  // namespace orlen
