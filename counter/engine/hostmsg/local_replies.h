#pragma once
// Replies composed without a host exchange, in the reply layout of the current processor
// (CurrentProcessorCode, case-sensitive): used for requests that carry their approval code, for
// option D (which declines by the amount's last digit) and in some settlement phases. The
// result is interpreted by the callers exactly like a received reply.
#include "runtime/engine_globals.h"

namespace zov {

// `reply` on entry: the code to use when neither the decline rule nor an approval field gives
// one; on return: the composed reply. Clears the request's "Apv" field when it was used.
void ParseProcessorResponse(Str& reply);

}  // namespace zov
