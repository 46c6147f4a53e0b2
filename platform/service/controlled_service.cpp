#include "service/controlled_service.h"

#include <csignal>

#include "service/service.h"
#include "service/systemd.h"
#include "win32/events.h"

namespace service {

ControlledService::ControlledService(ThreadRoutine routine, unsigned controls_accepted,
                                     unsigned wait_hint_ms)
    : routine_(routine), accepted_(controls_accepted), wait_hint_ms_(wait_hint_ms) {}

ControlledService::~ControlledService() {
    // A routine that never ended is left to the process's exit.
    if (thread_ && !thread_->HasEnded()) thread_->Detach();
}

void ControlledService::AdoptServiceThread(std::unique_ptr<win32::Thread> thread) {
    thread_ = std::move(thread);
}

void ControlledService::HandleControl(unsigned code) {
    switch (code) {
        case kControlStop:
        case kControlShutdown:
            notify("STOPPING=1");
            OnStop();
            break;
        case kControlPause:
            if (!(accepted_ & kAcceptPauseContinue)) break;
            OnPause();
            notify("STATUS=Paused");
            break;
        case kControlContinue:
            if (!(accepted_ & kAcceptPauseContinue)) break;
            OnContinue();
            notify("STATUS=Running");
            break;
        case kControlInterrogate:
            break;
        default:
            OnControlCode(code);
    }
}

bool ControlledService::Initialize(const std::string& service_name) {
    name_ = service_name;
    // Shared with the routine's thread, which may outlive this call when it does not stop.
    auto process = std::make_shared<ServiceProcess>(true);
    notify("STATUS=Starting\nEXTEND_TIMEOUT_USEC=" + std::to_string(wait_hint_ms_ * 1000ull));
    ParseCommandLineParameters(0, nullptr);
    OnPrepareServiceThread();
    thread_ = std::make_unique<win32::Thread>([this, process] {
        const unsigned code = routine_ ? routine_(this) : 0;
        process->Stopped();
        return code;
    });
    notify("READY=1\nSTATUS=Running");
    process->Run([&](int signal) {
        if (signal == SIGUSR1) {
            HandleControl(kControlPause);
        } else if (signal == SIGUSR2) {
            HandleControl(kControlContinue);
        } else {
            HandleControl(kControlStop);
            process->Stopped();
        }
    });
    if (thread_->HasEnded()) thread_->Join();
    notify("STATUS=Stopped");
    return true;
}

}  // namespace service
