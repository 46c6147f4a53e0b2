#include "base/engine_state.h"

#include <atomic>

namespace orlen {

namespace {
std::unique_ptr<EngineState>& Instance() {
    static std::unique_ptr<EngineState> state;
    return state;
}
std::mutex instanceLock;
}  // namespace

std::atomic<EngineState*> detail::currentState{nullptr};

EngineState::EngineState() = default;

EngineState::~EngineState() {
    // Later modules build on earlier ones: they go first. The queues go last, so that what a
    // module's objects post on their way out (failed transactions) is still freed.
    while (!created_.empty()) {
        std::shared_ptr<void> module;
        {
            std::lock_guard<std::mutex> hold(modulesLock_);
            module = std::move(modules_[created_.back()]);
            created_.pop_back();
        }
        module.reset();
    }
}

std::size_t EngineState::NextModuleSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

EngineState& detail::CreateState() {
    std::lock_guard<std::mutex> hold(instanceLock);
    if (!Instance()) {
        Instance() = std::make_unique<EngineState>();
        detail::currentState.store(Instance().get(), std::memory_order_release);
    }
    return *Instance();
}

void ResetEngineState() {
    std::lock_guard<std::mutex> hold(instanceLock);
    // The old state stays the current one while it goes: its queues' unlocks reach the host.
    Instance().reset();
    detail::currentState.store(nullptr, std::memory_order_release);
    Instance() = std::make_unique<EngineState>();
    detail::currentState.store(Instance().get(), std::memory_order_release);
}

}  // namespace orlen
