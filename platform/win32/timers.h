#pragma once
// Timers on the platform clock, as a program's event loop runs them: a timer is due once its
// period has passed since it was set or last ran, and runs when the loop calls run_due (a program
// with windows calls it from its toolkit's timer; tests advance the clock and call it).
#include <cstdint>
#include <functional>

namespace win32::timers {

// 0 is never a timer.
using TimerId = std::uint64_t;

// Calls `callback` every `period_ms` (at least 1) until kill_timer.
TimerId set_timer(std::int64_t period_ms, std::function<void()> callback);
// False when there is no such timer. A timer killed while run_due runs is not called again.
bool kill_timer(TimerId id);

// Calls every timer that is due, each at most once, on the calling thread; a late timer runs once
// and is due again one period after this run. Returns how many ran.
int run_due();

// Milliseconds until the next timer is due (0 when one is due now), -1 when there is none.
std::int64_t next_due_ms();

}  // namespace win32::timers
