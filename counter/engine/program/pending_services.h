#pragma once
// Services of the engine that are not in this build yet, with the least behaviour their callers
// rely on. Each goes when the area that builds it lands.
#include <cstdint>

#include "hostmsg/transaction_snapshots.h"
#include "runtime/engine_globals.h"

namespace zov {

// The batch review set-up: "~" only empties the review work tables.
void BatchListing(Str& text);

// The automatic settlement (day-change) check.
void AutoSettleCheck();

// The end-of-request device step.
void EndOfRequestDevice(Str& text, std::int32_t& code);

}  // namespace zov
