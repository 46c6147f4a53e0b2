#pragma once
// The working values that the special-fields modes keep between calls: the fleet block's held
// separators and texts (mode 1 clears them at its end) and the run of dated report requests
// (mode 8 starts it, mode 9 goes on with it).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

struct SpecialFieldsState {
    // Fleet and purchase-card block.
    Str pending, fleetValue, fleetText, extraValue, customerRef, price, quantity, unit;
    // Dated report run.
    std::int32_t dayCount = 0, explicitDate = 0, listFile = 0, timeOfDay = 0;
    Str requestDate, merchantName, merchantKey, collected, key;
};

SpecialFieldsState& SpecialFieldsModuleState();

// The modes built in their own files.
void SpecialFieldsMessageCode(Str& message);
void SpecialFieldsDataBlock(std::int32_t& fieldIndex, std::int32_t addressFlag, Str& block,
                            const Str& amount);
void SpecialFieldsReportStart(std::int32_t& cutOff, std::int32_t& listCount, const Str& ident,
                              Str& request);
void SpecialFieldsReportReply(std::int32_t cutOff, std::int32_t replyFlag, std::int32_t& length,
                              std::int32_t& result, Str& status, const Str& ident, Str& request);

}  // namespace zov
