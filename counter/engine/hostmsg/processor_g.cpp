#include "hostmsg/processor_g.h"

#include <algorithm>

#include "record/amounts_dates.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

bool FieldFilled(std::int32_t index) {
    return index >= 0 && index < 27 && !StrRTrim(G().FieldValueArray[index]).empty();
}

}  // namespace

void ComposeTxnCodeFields(Str& codeField, Str& indicatorField, const Str& source) {
    EngineGlobals& g = G();
    const std::int32_t amountIndex = g.AmountFieldIndex;
    const std::int32_t avsA = g.RoleFieldIndexB, avsB = g.RoleFieldIndexA;
    if (g.HostTxnCode == "00" && amountIndex >= 0 && amountIndex < 27 && avsA >= 0 && avsB >= 0 &&
        (FieldFilled(avsA) || FieldFilled(avsB))) {
        g.HostTxnCode = StrValInt(AmountToCents(g.FieldValueArray[amountIndex])) != 0 ? "17" : "38";
    }

    // A code shorter than two characters still gives six: the marks land at fixed places.
    codeField =
        StrLeft(g.HostTxnCode + "  ", std::max<std::int32_t>(2, StrLen(g.HostTxnCode))) + "0001";
    if (g.CardTypeSlot > 6) {
        codeField[2] = '9';
        codeField[3] = static_cast<char>(g.CardTypeSlot + 41);
    } else if (g.FormKindC != 0) {
        codeField[2] = '3';
    }
    if (g.AccountFPrefix != 0) codeField[4] = g.StepChainFlag != 0 ? '5' : '1';

    indicatorField = StrLeft(StrMidFrom(source, 8) + Str(12, '0'), 12);
    const bool presentCard = g.CardSwiped != 0 || g.FormKindD != 0;
    indicatorField[0] = presentCard ? '2' : (g.KeyedIndicatorSwitch != 0 ? '6' : '2');
    indicatorField[6] = presentCard ? '2' : '6';
    // A configured PIN pad that is not a plain card reader marks PIN capability.
    if (g.AuxPortSlot != 0 && g.AuxDeviceMode != 1) indicatorField[1] = '1';
}

}  // namespace zov
