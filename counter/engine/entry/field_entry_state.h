#pragma once
// The state of the entry form's field step as the dispatcher keeps it, the step's action codes
// and messages: what the field step and the checks, card capture and form step it runs share.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The entry state that the dispatcher keeps for FieldEntry, in the order of its 29 variables.
struct FieldEntryState {
    std::int32_t action = 0;  // in: negative starts a form (-2 arms the help suppression)
    std::int32_t helpShown = 0, cardPresent = 0, captureFlag = 0, cancelFlag = 0, skipInput = 0;
    Str entryText;       // queued keys, taken one at a time
    Str cardDataBuffer;  // the characters collected from the reader
    std::int32_t expiryShownMMYY = 0, deviceInput = 0;
    Str cardTypeInfo, modeText1, modeText2, modeText3, formAmount1, formAmount2, baseAmount,
        dateText;  // baseAmount: cents after its check; dateText: a "CMQ" date, month first
    std::int32_t expiryRequired = 0, formFlag20 = 0, altEntry = 0, formFlag22 = 0, formFlag23 = 0,
                 restartField = 0, restartLimit = 0, unused26 = 0;
    Str entryKey;  // one character, or a zero character and a scan code
    std::int32_t lastPass = 0, cardStepFlag = 0;
};

// Action codes left in FieldEntryState::action.
inline constexpr std::int32_t kActionAgain = 0, kActionRestart = 1, kActionDayChanged = 2,
                              kActionFieldDone = 3, kActionCancel = 4, kActionComplete = 5,
                              kActionCancelCard = 6, kActionCompleteAlt = 7, kActionChainedCard = 8,
                              kActionReaderReset = 10, kActionCancelLastPass = 11, kActionStay = -2;

// Messages of the entry step.
inline constexpr std::int32_t kMsgFormEmpty = 8, kMsgKeyRefused = 160;

}  // namespace zov
