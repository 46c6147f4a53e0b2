#pragma once
// The engine's process-wide state as one object. A freshly constructed EngineState is a freshly
// started engine; tests rebuild it with ResetEngineState. Each higher layer keeps its own part
// as a module (any default-constructible struct) reached through Module<T>(), created on first
// use and destroyed with the state, so that this header needs to know none of them.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class Host;

struct EngineState {
    EngineState();
    ~EngineState();
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    // The host program's hooks; null: the defaults, which do nothing.
    Host* host = nullptr;
    // -1 while a wait is open and not cancelled, 0 once the user stopped it.
    std::int32_t keepRunning = 0;
    // 0 none, 1 hub, 2 workstation client.
    std::uint8_t engineMode = 0;
    // The agency whose plug-in runs the workstation's authorizations.
    std::int16_t primaryAgencyNumber = 0;
    // The folder of Setup.orl, the plug-ins and the diagnostics log ("" = the current folder).
    std::string programFolder;

    // The four parts of the next alert (length-prefixed).
    std::array<std::array<Byte, 256>, 4> paramText{};
    // The number base ParseNumber used last, read by the script interpreter.
    int lastNumberBase = 10;
    // ParseNumber's character constants ('AgcY' as one number); no setting turns them on.
    bool characterConstants = false;
    // NextField's saved scan.
    char* nextFieldScan = nullptr;

    // The engine files open now (FmFlush of every file).
    std::vector<int> openFiles;
    // Engine files that must be closed when the program ends (EndProgram).
    std::vector<std::function<void()>> closeAtEnd;

    // The process-wide queues handed to the host program.
    CQueue connectQueue{"Connect"};
    CQueue tranRespQueue{"TranResp"};
    CQueue hubQueue{"HubQ"};
    CQueue printQueue{"PrintQ"};

    template <class T>
    T& Module() {
        const std::size_t slot = ModuleSlot<T>();
        std::lock_guard<std::mutex> hold(modulesLock_);
        if (slot >= modules_.size()) modules_.resize(slot + 1);
        if (!modules_[slot]) {
            modules_[slot] = std::make_shared<T>();
            created_.push_back(slot);
        }
        return *static_cast<T*>(modules_[slot].get());
    }

  private:
    static std::size_t NextModuleSlot();
    template <class T>
    static std::size_t ModuleSlot() {
        static const std::size_t slot = NextModuleSlot();
        return slot;
    }
    std::mutex modulesLock_;
    std::vector<std::shared_ptr<void>> modules_;
    std::vector<std::size_t> created_;
};

namespace detail {
extern std::atomic<EngineState*> currentState;
EngineState& CreateState();
}  // namespace detail

// The process's one state. Reached on every script instruction: the common case is inline.
inline EngineState& E() {
    EngineState* state = detail::currentState.load(std::memory_order_acquire);
    return state != nullptr ? *state : detail::CreateState();
}

// Replaces the state with a fresh one, as a newly started program has (tests).
void ResetEngineState();

}  // namespace orlen
