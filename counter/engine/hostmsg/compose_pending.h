#pragma once
// PENDING: routines of other areas that the host exchange step calls and that are not in the
// tree yet. Each has a minimal stand-in in compose_pending.cpp; remove it there once the real
// routine is in (the declarations of those that already have headers live in those headers).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The working key of a card-type slot, chosen by the slot's processor letter. The stand-in
// knows processor "Q" only (characters 7 to 22 of the slot's table-2 setting); every other
// letter gives an empty key.
void PinPadWorkingKey(Str& key, std::int32_t& slot);

}  // namespace zov
