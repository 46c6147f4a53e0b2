#include "ui_loop.h"

#include <asio.hpp>
#include <chrono>
#include <mutex>

#include "win32/clock.h"

namespace net {

struct UiLoop::Impl {
    asio::io_context context{1};
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::mutex hooks;
    std::function<void()> pump;
    std::function<void()> wake;
};

UiLoop::UiLoop() : impl_(std::make_unique<Impl>()) {}
UiLoop::~UiLoop() = default;

UiLoop& UiLoop::Main() {
    // Never destroyed: sockets of static objects may still close on it at exit.
    static UiLoop* loop = new UiLoop;
    return *loop;
}

std::size_t UiLoop::Poll() {
    if (impl_->context.stopped()) impl_->context.restart();
    return impl_->context.poll();
}

bool UiLoop::RunUntil(const std::function<bool()>& done, std::int64_t timeout_ms) {
    const std::int64_t until = win32::clock::elapsed_ms() + timeout_ms;
    for (;;) {
        if (done()) return true;
        std::size_t ran = Poll();
        std::function<void()> pump;
        {
            std::lock_guard<std::mutex> hold(impl_->hooks);
            pump = impl_->pump;
        }
        if (pump) pump();
        if (done()) return true;
        if (timeout_ms >= 0 && win32::clock::elapsed_ms() >= until) return false;
        // Nothing was ready: wait for the next event, briefly, so the pump hook runs often.
        if (ran == 0) impl_->context.run_one_for(std::chrono::milliseconds(pump ? 5 : 20));
    }
}

void UiLoop::SetPumpHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(impl_->hooks);
    impl_->pump = std::move(hook);
}

void UiLoop::SetWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(impl_->hooks);
    impl_->wake = std::move(hook);
}

void UiLoop::Post(std::function<void()> work) {
    asio::post(impl_->context, std::move(work));
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> hold(impl_->hooks);
        wake = impl_->wake;
    }
    if (wake) wake();
}

asio::io_context& UiLoop::context() { return impl_->context; }

}  // namespace net
