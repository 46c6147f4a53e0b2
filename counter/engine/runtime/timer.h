#pragma once
#include <cstdint>

namespace zov {

// The current tick: 1/18.2-second units since the process started, on the platform clock.
std::int32_t RtTimerTicks();

}  // namespace zov
