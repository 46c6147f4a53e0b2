#pragma once
// The completion of the transaction entry step. On the confirmation path (the engine's own entry
// screen): the card steps and processor fixes, the confirmation word, the device question of the
// preparation pass, the answer line and the confirmation question of the answer pass, and the
// keystrokes of a test entry. On the request-file path: the checks of the request (expiry,
// amount, account), the request-file commands ("ET", "EE", "TU", "TS") and the answer, without
// any question.
#include <cstdint>

#include "entry/transaction_entry_args.h"
#include "runtime/engine_globals.h"

namespace zov {

// A request the engine refuses, a record that was not posted (the dispatcher shows them too).
inline constexpr std::int32_t kMsgRequestRefused = 166, kMsgNotPosted = 168;

inline constexpr std::int32_t kMsgConfirmWord = 1, kMsgDeviceRefused = 27, kMsgDeviceQuestion = 28,
                              kMsgHostAnswerLabel = 35, kMsgAnswerDeclined = 87,
                              kMsgAnswerApproved = 88, kMsgCardNotAccepted = 172,
                              kMsgConfirmQuestion = 165, kMsgConfirmQuestionHost = 199,
                              kMsgConfirmSecond = 143, kMsgRequestEditFile = 540;

// Result codes of the completion beyond those of transaction_entry.h.
inline constexpr std::int32_t kCompletionCancel = 4, kCompletionRepeat = 5, kCompletionAgain = 6,
                              kCompletionRestored = 7, kCompletionDone = 8;

// Ticks the test-entry keystrokes wait for a key when args.keyWaitFlag is above 1.
inline constexpr std::int32_t kTestEntryKeyWait = 60;

// -1 when the confirmation path (the engine's own screen) is taken, 0 for the request-file path.
std::int32_t ConfirmationPathTaken();

// Runs the completion with the entry step's arguments and leaves the result code in result.
// The "ET" requests read the edit file that a "CE" request left (RequestEditFile) until it ends;
// "EE" closes it and puts the edited records back.
void TransactionCompletion(std::int32_t& result, TransactionEntryArgs& args);

// The keystroke text of a test entry (args.testKeystrokes): emptied, and while NoWriteMode is -1
// built from the next prepared entry line (the record's items mapped to the form's fields, each
// value followed by Enter, two Esc at the end), or a single Esc after a short wait for a key when
// args.keyWaitFlag is above 1. The line replaces the current record's fields.
void TestEntryKeystrokes(TransactionEntryArgs& args);

}  // namespace zov
