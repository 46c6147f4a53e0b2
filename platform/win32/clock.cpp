#include "clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace win32::clock {
namespace {

using Steady = std::chrono::steady_clock;

const Steady::time_point g_process_start = Steady::now();

struct Manual {
    std::mutex mutex;
    bool on = false;
    std::int64_t elapsed = 0;
    std::time_t wall = 0;  // seconds, as local calendar time encoded by timegm
    std::int64_t wall_ms_base = 0;
} g_manual;

std::mutex g_hook_mutex;
std::function<void()> g_wait_hook;

LocalDateTime from_tm(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

}  // namespace

std::int64_t elapsed_ms() {
    {
        std::lock_guard lock(g_manual.mutex);
        if (g_manual.on) return g_manual.elapsed;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - g_process_start)
        .count();
}

std::int64_t ticks() { return elapsed_ms() * 182 / 10000; }

LocalDateTime local_now() {
    std::tm t{};
    {
        std::lock_guard lock(g_manual.mutex);
        if (g_manual.on) {
            std::time_t now = g_manual.wall + (g_manual.elapsed - g_manual.wall_ms_base) / 1000;
            gmtime_r(&now, &t);
            return from_tm(t);
        }
    }
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
    return from_tm(t);
}

void sleep_ms(std::int64_t ms) {
    if (ms <= 0) return;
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
}

void advance_ms(std::int64_t ms) {
    std::lock_guard lock(g_manual.mutex);
    if (g_manual.on && ms > 0) g_manual.elapsed += ms;
}

void use_real() {
    std::lock_guard lock(g_manual.mutex);
    g_manual.on = false;
}

bool is_manual() {
    std::lock_guard lock(g_manual.mutex);
    return g_manual.on;
}

}  // namespace win32::clock
