#pragma once
// PENDING: routines of other areas that the host exchange step calls and that are not in the
// tree yet. Each has a minimal stand-in in compose_pending.cpp; remove it there once the real
// routine is in (the declarations of those that already have headers live in those headers).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

}  // namespace zov
