#include "loop.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "win32/clock.h"

namespace net {

struct Loop::Impl {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    asio::steady_timer wake{context};
    struct Timer {
        std::int64_t due;
        std::function<void()> callback;
    };
    std::map<TimerId, Timer> timers;
    TimerId next_id = 1;
    std::thread thread;

    void RunDue() {
        const std::int64_t now = win32::clock::elapsed_ms();
        // Collected first, earliest first: a callback may set or kill timers.
        std::vector<std::pair<std::int64_t, TimerId>> due;
        for (const auto& [id, timer] : timers)
            if (timer.due <= now) due.emplace_back(timer.due, id);
        std::sort(due.begin(), due.end());
        for (auto [at, id] : due) {
            auto it = timers.find(id);
            if (it == timers.end()) continue;
            auto callback = std::move(it->second.callback);
            timers.erase(it);
            callback();
        }
        Arm();
    }

    // Under the real clock the loop wakes itself for the next timer; a manual clock only moves
    // when a test moves it, and the test then calls CheckTimers.
    void Arm() {
        wake.cancel();
        if (timers.empty() || win32::clock::is_manual()) return;
        std::int64_t next = INT64_MAX;
        for (const auto& [id, timer] : timers) next = std::min(next, timer.due);
        const std::int64_t wait = std::max<std::int64_t>(0, next - win32::clock::elapsed_ms());
        wake.expires_after(std::chrono::milliseconds(wait));
        wake.async_wait([this](const std::error_code& error) {
            if (!error) RunDue();
        });
    }
};

Loop::Loop() : impl_(std::make_unique<Impl>()) {
    impl_->thread = std::thread([this] { impl_->context.run(); });
}

Loop::~Loop() {
    Stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void Loop::Post(std::function<void()> work) { asio::post(impl_->context, std::move(work)); }

void Loop::Call(const std::function<void()>& work) {
    if (InLoopThread()) {
        work();
        return;
    }
    // A stopped loop runs nothing more: waiting for it would never end.
    if (impl_->context.stopped()) return;
    std::promise<void> done;
    Post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void Loop::Stop() {
    impl_->guard.reset();
    impl_->context.stop();
}

bool Loop::InLoopThread() const { return std::this_thread::get_id() == impl_->thread.get_id(); }

Loop::TimerId Loop::SetTimer(std::int64_t delay_ms, std::function<void()> callback) {
    const TimerId id = impl_->next_id++;
    impl_->timers[id] = {win32::clock::elapsed_ms() + std::max<std::int64_t>(0, delay_ms),
                         std::move(callback)};
    impl_->Arm();
    return id;
}

bool Loop::KillTimer(TimerId id) {
    if (impl_->timers.erase(id) == 0) return false;
    impl_->Arm();
    return true;
}

void Loop::CheckTimers() {
    Post([impl = impl_.get()] { impl->RunDue(); });
}

asio::io_context& Loop::context() { return impl_->context; }

}  // namespace net
