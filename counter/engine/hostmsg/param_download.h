#pragma once
// Parameter download of processor "Y": a reply with "18" at characters 4-5 announces new line
// settings; the engine asks for them with a "960" message and writes the answer into the
// host-slot settings in memory (the two dial settings of the slot's line and the merchant
// identification). The caller owns the continue flag (-1 while a download exchange is under way)
// and clears it at every line set-up.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Request side, after a reply was taken. When the reply announces a download (characters 4-5
// "18", processor "Y", no settlement under way) `message` := SettlementHeaderText + "960"
// (unframed: the caller adds the terminal step and the check-character frame and sends it),
// the continue flag := -1 and the result is -1. Otherwise nothing changes and the result is 0.
std::int32_t ParamDownloadRequest(const Str& reply, Str& message, std::int32_t& continueFlag);

// Answer side, after a reply was taken. When `reply` is a download answer (it holds
// SettlementHeaderText + "960" with processor "Y", or the continue flag is set; 11 or more
// characters; option D off) its three FS-ended values update the current slot's dial settings
// and the merchant identification. Results:
//   0  not a download answer: nothing changed;
//   1  applied and the continue flag is set: the caller restarts the exchange from the line
//      set-up with the new settings (`reply` holds what was left after the values);
//  -1  applied: `reply` and `replyLength` are back as received (from HostReply).
// HostReply/HostReplyLength are set to the received reply. A value that holds a double quote or
// a control character is refused (it could not be written back to the settings file).
std::int32_t ParamDownloadAnswer(Str& reply, std::int32_t& replyLength, std::int32_t& continueFlag);

}  // namespace zov
