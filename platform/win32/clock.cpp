#include "clock.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace win32::clock {
namespace {

using Steady = std::chrono::steady_clock;

const Steady::time_point g_process_start = Steady::now();

struct Manual {
    std::mutex mutex;
    // Read without the lock by local_now, which stamps every host message.
    std::atomic<bool> on{false};
    std::int64_t elapsed = 0;
    std::time_t wall = 0;  // seconds, as local calendar time encoded by timegm
    std::int64_t wall_ms_base = 0;
    bool held = false;
    std::condition_variable moved;  // signalled whenever a held clock moves
} g_manual;

std::mutex g_hook_mutex;
std::function<void()> g_wait_hook;

LocalDateTime from_tm(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

// The calendar time of the last second converted, per thread: a conversion costs a good part of
// a host message, which reads the date and the time. It is taken again when the second, the
// clock (manual or real) or the TZ variable differs, so a zone change counts at once.
// Plain data only, so that the thread's copy needs no construction on first use.
struct Converted {
    bool valid = false;
    bool manual = false;
    std::time_t second = 0;
    bool zoneSet = false;
    std::size_t zoneLength = 0;
    char zone[64] = {};  // a longer zone text is not kept: each reading converts then
    LocalDateTime value{};
};

bool same_zone(const Converted& c, const char* zone) {
    if (!zone) return !c.zoneSet;
    return c.zoneSet && std::strncmp(c.zone, zone, c.zoneLength) == 0 && zone[c.zoneLength] == 0;
}

// Where the TZ variable stood in the environment when it was last looked up, so that it is found
// again without a search of the whole environment (which costs as much as the conversion).
// While the array, its length and its last entry are the same, no variable was added or removed
// (setenv and putenv add at the end, unsetenv moves the later entries down), so the entry at that
// place is still the variable; it is read afresh, and its text compared by the caller.
struct ZoneEntry {
    char** environment = nullptr;
    std::size_t count = 0;
    const char* last = nullptr;
    std::size_t index = 0;  // of the TZ entry; count when there is none
};

// Both in one thread-local block: each such block costs a look-up in a shared library.
struct ClockCache {
    Converted converted;
    ZoneEntry zone;
};
thread_local ClockCache t_cache;

// The thread's block, looked up once per reading (the compiler would look it up at each use).
[[gnu::noinline]] ClockCache& thread_cache() { return t_cache; }

bool is_zone_entry(const char* entry) {
    return entry[0] == 'T' && entry[1] == 'Z' && entry[2] == '=';
}

// The environment searched afresh for the TZ variable, its place kept.
[[gnu::noinline]] const char* find_zone_variable(ZoneEntry& z, char** env) {
    z = ZoneEntry{};
    if (env == nullptr) return nullptr;
    std::size_t n = 0, found = SIZE_MAX;
    for (; env[n] != nullptr; ++n)
        if (found == SIZE_MAX && is_zone_entry(env[n])) found = n;
    z.environment = env;
    z.count = n;
    z.last = n > 0 ? env[n - 1] : nullptr;
    z.index = found == SIZE_MAX ? n : found;
    return found == SIZE_MAX ? nullptr : env[found] + 3;
}

// The TZ variable's value as getenv gives it.
const char* zone_variable(ZoneEntry& z) {
    char** const env = environ;
    if (env != nullptr && env == z.environment && env[z.count] == nullptr &&
        (z.count == 0 || env[z.count - 1] == z.last)) {
        if (z.index == z.count) return nullptr;
        const char* entry = env[z.index];
        if (is_zone_entry(entry)) return entry + 3;
    }
    return find_zone_variable(z, env);
}

// The second converted and kept (kept out of line: the kept second's path needs none of this).
[[gnu::noinline]] LocalDateTime convert_again(Converted& c, std::time_t second, bool manual,
                                              const char* zone) {
    std::tm t{};
    if (manual) {
        gmtime_r(&second, &t);  // the manual clock holds local calendar time already
    } else {
        // localtime_r alone keeps the zone it read first.
        ::tzset();
        localtime_r(&second, &t);
    }
    const std::size_t length = zone ? std::strlen(zone) : 0;
    c.valid = length < sizeof c.zone;
    c.manual = manual;
    c.second = second;
    c.zoneSet = zone != nullptr;
    c.zoneLength = c.valid ? length : 0;
    if (c.valid && zone) std::memcpy(c.zone, zone, length + 1);
    c.value = from_tm(t);
    return c.value;
}

[[gnu::always_inline]] inline LocalDateTime convert(std::time_t second, bool manual) {
    ClockCache& cache = thread_cache();
    Converted& c = cache.converted;
    const char* zone = zone_variable(cache.zone);
    if (c.valid && c.second == second && c.manual == manual && same_zone(c, zone)) return c.value;
    return convert_again(c, second, manual, zone);
}

// The manual clock's reading (out of line: the real clock's path takes no lock).
[[gnu::noinline]] LocalDateTime manual_now() {
    std::time_t now = 0;
    bool manual = false;
    {
        std::lock_guard lock(g_manual.mutex);
        manual = g_manual.on;
        now = g_manual.wall + (g_manual.elapsed - g_manual.wall_ms_base) / 1000;
    }
    return manual ? convert(now, true) : convert(std::time(nullptr), false);
}

}  // namespace

std::int64_t elapsed_ms() {
    if (g_manual.on.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_manual.mutex);
        if (g_manual.on) return g_manual.elapsed;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - g_process_start)
        .count();
}

std::int64_t ticks() { return elapsed_ms() * 182 / 10000; }

LocalDateTime local_now() {
    if (g_manual.on.load(std::memory_order_acquire)) return manual_now();
    return convert(std::time(nullptr), false);
}

void sleep_ms(std::int64_t ms) {
    if (ms <= 0) return;
    {
        std::unique_lock lock(g_manual.mutex);
        if (g_manual.on && g_manual.held) {
            const std::int64_t until = g_manual.elapsed + ms;
            g_manual.moved.wait(
                lock, [&] { return !g_manual.on || !g_manual.held || g_manual.elapsed >= until; });
            return;
        }
    }
    if (is_manual()) {
        std::function<void()> hook;
        {
            std::lock_guard lock(g_hook_mutex);
            hook = g_wait_hook;
        }
        if (hook) hook();
        std::lock_guard lock(g_manual.mutex);
        g_manual.elapsed += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void set_manual_wait_hook(std::function<void()> hook) {
    std::lock_guard lock(g_hook_mutex);
    g_wait_hook = std::move(hook);
}

void use_manual(const LocalDateTime& start, std::int64_t elapsed) {
    std::tm t{};
    t.tm_year = start.year - 1900;
    t.tm_mon = start.month - 1;
    t.tm_mday = start.day;
    t.tm_hour = start.hour;
    t.tm_min = start.minute;
    t.tm_sec = start.second;
    std::lock_guard lock(g_manual.mutex);
    g_manual.on = true;
    g_manual.elapsed = elapsed;
    g_manual.wall = timegm(&t);
    g_manual.wall_ms_base = elapsed;
    g_manual.moved.notify_all();
}

void advance_ms(std::int64_t ms) {
    std::lock_guard lock(g_manual.mutex);
    if (g_manual.on && ms > 0) g_manual.elapsed += ms;
    g_manual.moved.notify_all();
}

void use_real() {
    std::lock_guard lock(g_manual.mutex);
    g_manual.on = false;
    g_manual.held = false;
    g_manual.moved.notify_all();
}

void hold_manual(bool held) {
    std::lock_guard lock(g_manual.mutex);
    g_manual.held = held;
    g_manual.moved.notify_all();
}

bool is_held() {
    std::lock_guard lock(g_manual.mutex);
    return g_manual.on && g_manual.held;
}

void wait_held(std::int64_t until_ms, std::int64_t real_ms) {
    std::unique_lock lock(g_manual.mutex);
    g_manual.moved.wait_for(
        lock, std::chrono::milliseconds(std::max<std::int64_t>(real_ms, 0)),
        [&] { return !g_manual.on || !g_manual.held || g_manual.elapsed >= until_ms; });
}

bool is_manual() {
    std::lock_guard lock(g_manual.mutex);
    return g_manual.on;
}

}  // namespace win32::clock
