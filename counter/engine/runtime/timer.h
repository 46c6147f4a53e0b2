#pragma once
#include <cstdint>

namespace zov {

// The current tick: 1/18.2-second units since the process started, on the platform clock.
// Counted in 64 bits, so it never wraps and never runs backwards.
std::int64_t RtTimerTicks64();

// The engine's whole-number form of the tick. It stays at the largest 32-bit value once the
// process has run for about three and a half years rather than turning negative.
std::int32_t RtTimerTicks();

}  // namespace zov
