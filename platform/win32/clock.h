#pragma once
// The suite's one clock. Every wait, tick count and date reads it, so that tests can set it and
// move it forward instead of sleeping.
#include <cstdint>
#include <functional>

namespace win32::clock {

struct LocalDateTime {
    int year;    // four digits
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 59
    int weekday; // 0 Sunday to 6 Saturday
};

// Milliseconds of monotonic time since the process started.
std::int64_t elapsed_ms();

// Ticks of 1/18.2 second since the process started (18.2 a second, computed in 64 bits).
std::int64_t ticks();

// The local date and time.
LocalDateTime local_now();

// Waits; under a manual clock the wait only moves the clock forward.
void sleep_ms(std::int64_t ms);

// Test control: a manual clock stands still until advanced.
void use_manual(const LocalDateTime& start, std::int64_t elapsed_ms = 0);
void advance_ms(std::int64_t ms);
void use_real();
bool is_manual();

// Test control: a held manual clock moves only by advance_ms (or a new use_manual), never by a
// wait. A sleep then lasts until the clock has been moved past its end; a wait on objects watches
// them in real time until one is signalled or the clock has been moved past its deadline. For
// tests whose peers (threads, sockets) must each get their turn before time moves on.
void hold_manual(bool held);
bool is_held();
// Under a held clock: blocks until the clock has reached `until_ms` or `real_ms` of real time
// have passed, whichever is first. Returns at once otherwise.
void wait_held(std::int64_t until_ms, std::int64_t real_ms);

// Called by every wait under a manual clock before the clock moves on, so that a test can let a
// peer in another thread (a simulated modem or host) catch up first. Empty: no hook.
void set_manual_wait_hook(std::function<void()> hook);

}  // namespace win32::clock
