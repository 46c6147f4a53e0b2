#pragma once
// The completion of the transaction entry step: on the confirmation path the card steps, the
// confirmation word and the confirmation question of the answer pass; on the request-file path
// the checks of the request (expiry, amount, account) and its answer without any question.
#include <cstdint>

#include "entry/transaction_entry.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgConfirmWord = 1, kMsgAnswerDeclined = 87,
                              kMsgAnswerApproved = 88, kMsgRequestRefused = 166,
                              kMsgCardNotAccepted = 172, kMsgConfirmQuestion = 165,
                              kMsgConfirmQuestionHost = 199, kMsgConfirmSecond = 143;

// Result codes of the completion beyond those of transaction_entry.h.
inline constexpr std::int32_t kCompletionCancel = 4, kCompletionRepeat = 5,
                              kCompletionAgain = 6, kCompletionRestored = 7,
                              kCompletionDone = 8;

// -1 when the confirmation path (the engine's own screen) is taken, 0 for the request-file path.
std::int32_t ConfirmationPathTaken();

// Runs the completion with the entry step's arguments and leaves the result code in result.
void TransactionCompletion(std::int32_t& result, TransactionEntryArgs& args);

}  // namespace zov
