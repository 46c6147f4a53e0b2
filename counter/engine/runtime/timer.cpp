#include "runtime/timer.h"

#include <algorithm>
#include <limits>

#include "win32/clock.h"

namespace zov {

std::int64_t RtTimerTicks64() { return win32::clock::ticks(); }

std::int32_t RtTimerTicks() {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(RtTimerTicks64(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace zov
