#pragma once
// The transaction handed to an outside program in place of a host: the record goes into the
// station's request file, the program takes it and writes the answer file (AnswerFileName), and
// the answer becomes the host reply, the approval and the record flags.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgInterfaceEmpty = 69, kMsgInterfaceWaiting = 123,
                              kMsgInterfaceAbandon = 124, kMsgInterfaceTaken = 125;
// Ticks before the clerk is asked whether to give up, the further ticks a settlement gets, and
// the ticks after which an unanswered wait counts as given up.
inline constexpr std::int32_t kInterfaceAskTicks = 2000, kInterfaceSettleAllowance = 5000,
                              kInterfaceTimeoutTicks = 7000, kInterfaceMinPollTicks = 182;

// The station's request file: StationRequestDirectory + "VANDR" + StationId + "." + message 532.
Str InterfaceRequestFileName();

// result: in the current approval result, out -1 approved or 0 not; status 0 when an answer was
// read, -1 when the exchange failed or was given up (no host reply then).
void ExchangeThroughInterfaceFiles(std::int32_t& result, std::int32_t& status);

}  // namespace zov
