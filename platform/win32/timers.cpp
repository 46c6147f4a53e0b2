#include "timers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "clock.h"

namespace win32::timers {
namespace {

struct Timer {
    std::int64_t period = 1;
    std::int64_t due = 0;
    std::shared_ptr<std::function<void()>> callback;
};

std::mutex g_mutex;
std::map<TimerId, Timer> g_timers;
TimerId g_next = 1;

}  // namespace

TimerId set_timer(std::int64_t period_ms, std::function<void()> callback) {
    const std::int64_t period = std::max<std::int64_t>(period_ms, 1);
    std::lock_guard lock(g_mutex);
    const TimerId id = g_next++;
    g_timers[id] = {period, clock::elapsed_ms() + period,
                    std::make_shared<std::function<void()>>(std::move(callback))};
    return id;
}

bool kill_timer(TimerId id) {
    std::lock_guard lock(g_mutex);
    return g_timers.erase(id) > 0;
}

int run_due() {
    const std::int64_t now = clock::elapsed_ms();
    std::vector<TimerId> due;
    {
        std::lock_guard lock(g_mutex);
        for (const auto& [id, timer] : g_timers)
            if (timer.due <= now) due.push_back(id);
    }
    int ran = 0;
    for (TimerId id : due) {
        std::shared_ptr<std::function<void()>> callback;
        {
            std::lock_guard lock(g_mutex);
            const auto it = g_timers.find(id);
            if (it == g_timers.end()) continue;
            it->second.due = now + it->second.period;
            callback = it->second.callback;
        }
        if (*callback) (*callback)();
        ++ran;
    }
    return ran;
}

std::int64_t next_due_ms() {
    const std::int64_t now = clock::elapsed_ms();
    std::lock_guard lock(g_mutex);
    std::int64_t next = -1;
    for (const auto& [id, timer] : g_timers) {
        const std::int64_t left = std::max<std::int64_t>(timer.due - now, 0);
        if (next < 0 || left < next) next = left;
    }
    return next;
}

}  // namespace win32::timers
