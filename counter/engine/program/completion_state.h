#pragma once
// The completion step's message numbers and the variables it keeps between calls, shared by the
// step and its sections.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Message numbers.
inline constexpr std::int32_t kMsgAskCancel = 48, kMsgOk = 682, kMsgError = 5,
                              kMsgNotAvailable = 80, kMsgBatchModeOn = 43, kMsgPracticeOk = 182,
                              kMsgBatchRunFile = 549, kMsgSetting15File = -521,
                              kMsgCannotOpen = 131, kMsgInvalid = 1, kMsgDebitApproved = 183;

// The step's own variables, kept from one call and one request to the next.
struct CompletionModuleState {
    std::int32_t nextStepT = 0;      // -1 when the chain went on with program "T" at entry
    Str workText;                    // the reply or message text being prepared
    Str outcomeText;                 // the closing line of a reply; a work text of utilities
    char receiptKind = 0;            // "A", or the record's status letter for a rebuild
    Str receiptText1, receiptText2;  // what the receipt builder fills
    std::int32_t receiptBuilt = 0;   // -1 once a receipt was built in this step
    std::int32_t printStream = 0;    // nonzero: the outcome line goes to standard output
    std::int32_t answerMessage = 0;  // message of the answer when no reply text is present
    char requestInitial = 0;         // first character of the request's code
    Str keyText;                     // the last key read
    Str lastRequestCode;
    std::int32_t questionAnswer = 0;
    std::int32_t fromReply = 0;       // the approval came from a host reply (entry N)
    std::int32_t nextRow = 0;         // screen bookkeeping of the default entry
    std::int32_t queryProcessor = 0;  // processor of the card type of the last setting-23 query
    Str previousReceiptLine;
};
CompletionModuleState& CompletionState();

// The PIN-pad routine through which the step drives the customer's device (modes: 0 reset and
// close, 1 open, 3 send); tests put their own in and put PinPadExchange back.
using DeviceExchangeRoutine = void (*)(Str& text, std::int32_t& mode);
DeviceExchangeRoutine& CompletionDeviceExchange();

}  // namespace zov
