#pragma once
// The processor "Q" special-fields routine: one entry point with modes 0 to 10, each a small
// job of processor- or fleet-card-specific work that a caller needs at one point of its flow.
// Built here: the fleet-card account number as the entry field keeps it (mode 6), the account
// number with its issuer prefix and check-digit range (mode 7) and the fleet prompt letters
// (mode 10). Modes 0 to 5, 8 and 9 belong to the message builder, the reply handling and the
// dated report run; until they land the routine leaves every argument unchanged for them.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Working values the routine keeps from one call to the next (reset with the engine). Only the
// dated report run (modes 8 and 9) relies on values surviving a call; the data block of mode 1
// holds its pending separators, fleet and customer texts here while it builds.
struct SpecialFieldsState {
    // Dated report run.
    std::int32_t dayCount = 0, merchantListFile = 0;
    Str requestDate, merchantName, merchantKey, collectedReply;
    // Fleet and purchase data block.
    Str pendingText, fleetValue, fleetText, extraValue, customerReference, fuelPrice, fuelQuantity,
        fuelUnit;
};

// The routine's state in the engine globals, created on first use.
SpecialFieldsState& SpecialFieldsWork();

// mode selects the work; num1..num4 and text1..text4 are read and written as the mode says and
// are otherwise left as they are. A mode outside 0..10 does nothing.
//   6: text1 the account number read from a fleet card (in/out), text2 its track text (in);
//      without track text nothing changes.
//   7: text1 the account number (in/out), num1 its length (in/out); num2 and num3 receive the
//      first and last position of the check-digit range when the number's issuer sets one.
//  10: text1, text2, text3 receive the prompt-letter groups of the fleet card CardTypeCode whose
//      number is the account field; text4 is the track text (in).
void HostSpecialFields(std::int32_t& mode, std::int32_t& num1, std::int32_t& num2,
                       std::int32_t& num3, std::int32_t& num4, Str& text1, Str& text2, Str& text3,
                       Str& text4);

}  // namespace zov
