#include "dispatch/marker_field.h"

#include "runtime/number_strings.h"

namespace zov {

void ChooseMarkerField(const std::int32_t& fieldIndex, const Str& amount, Str& markA, Str& markB) {
    const EngineGlobals& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const bool processorQ = slot >= 0 && slot < 12 && g.SettleProcessorLetters[slot] == 'Q';
    if (StrSignOfAmount(amount) == 0 && fieldIndex == g.AmountFieldIndex && processorQ) {
        markB = "H";
        markA.clear();
    } else {
        markA = "H";
        markB.clear();
    }
}

}  // namespace zov
