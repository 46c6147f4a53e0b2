#pragma once
// PENDING: routines of other areas that the host exchange step calls and that are not in the
// tree yet. Each has a minimal stand-in in compose_pending.cpp; remove it there once the real
// routine is in (the declarations of those that already have headers live in those headers).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Processor "Q"'s message routine (settlement area): action 2 decides the approval of a reply
// from (result, listed, "Ct" flag, HostReplyLength, HostReply, three texts). Stand-in: leaves
// the result as it is (not approved).
void ProcessorQMessages(std::int32_t action, std::int32_t& a2, std::int32_t& a3, std::int32_t& a4,
                        std::int32_t& a5, Str& a6, Str& a7, Str& a8, Str& a9);

}  // namespace zov
