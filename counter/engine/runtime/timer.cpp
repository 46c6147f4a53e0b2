#include "runtime/timer.h"

#include "win32/clock.h"

namespace zov {

std::int32_t RtTimerTicks() { return static_cast<std::int32_t>(win32::clock::ticks()); }

}  // namespace zov
