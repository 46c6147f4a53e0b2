#pragma once
// What the exports do, one routine per shape of call. Each call builds its own request, connection
// set and reply, so calls on several threads share nothing.
#include <cstdint>

#include "blocks.h"

namespace yvclnt {

// A transaction of that kind: unversioned blocks go to their merchant's server, versioned ones by
// their word (1: the merchant's server, 25: the store's). The reply's status, or a negative one of
// the library's own with the block untouched.
std::int32_t Transact(Kind kind, void* block, bool versioned);
// Version 25 only: the session's start, which brings back the session id, and its end.
std::int32_t BeginSession(void* block);
std::int32_t EndSession(void* block);
// Writes a version 1 or 25 ActivePurchaseInfo to "yv.txt" in the current folder, owner-only, the
// account number but its last four characters and the tracks masked: 0, or -1 when the file
// cannot be written.
std::int32_t ParameterInfoTest(const void* block);

}  // namespace yvclnt
