#include "shell/service_application.h"

#include <strings.h>

#include <condition_variable>
#include <mutex>

#include "eventlog/eventlog.h"
#include "net/loop.h"
#include "service/service.h"
#include "win32/message_box.h"

namespace fwd {

// The stop event: the running process, which its main thread waits on until told it stopped.
struct ServiceApplication::StopEvent {
    std::mutex mutex;
    service::ServiceProcess* process = nullptr;
};

ServiceApplication::ServiceApplication()
    : table_(std::make_unique<eventlog::MessageTable>()), stop_(std::make_unique<StopEvent>()) {
    for (const EventMessage& message : EventMessages())
        table_->Add(message.id, std::string(message.text));
    events_ = std::make_unique<eventlog::EventSource>(std::string(kServiceName), *table_);
}

ServiceApplication::~ServiceApplication() = default;

int ServiceApplication::Main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "";
    if (command[0] != '-' && command[0] != '/') {
        // Without arguments the service control manager would start us; there is none here.
        LogEvent(kEventNoDispatcher, kEventError, {});
        return 1;
    }
    const char* word = command + 1;
    if (strcasecmp(word, "debug") == 0) return RunDebug(argc - 1, argv + 1);
    ShowUsage();
    return kUsageExitCode;
}

void ServiceApplication::ShowUsage() {
    const std::string text = std::string(kDisplayName) + " - Usage:\n\t" +
                             std::string(kServiceName) + " [-install | -remove | -debug ]\n";
    win32::message_box({}, text, std::string(kDisplayName), win32::kMbOk);
}

int ServiceApplication::RunDebug(int, char**) {
    debug_ = 1;
    RunLoop();
    return exit_code_;
}

bool ServiceApplication::SetStatus(int state, int, int) {
    if (debug_) return true;
    if (state != kServiceRunning && state != kServiceStopped) ++checkpoint_;
    return true;
}

void ServiceApplication::LogEvent(std::uint32_t id, int type,
                                  const std::vector<std::string>& strings, std::string_view) {
    events_->Report(static_cast<eventlog::Type>(type), id, strings);
}

void ServiceApplication::SignalStop() {
    std::lock_guard lock(stop_->mutex);
    if (stop_->process) stop_->process->Stopped();
}

void ServiceApplication::RunLoop() {
    // Signals are blocked before the loop's thread starts, so only the waiting thread sees them.
    service::ServiceProcess process;
    {
        std::lock_guard lock(stop_->mutex);
        stop_->process = &process;
    }
    loop_ = std::make_unique<net::Loop>();
    bool started = false;
    loop_->Call([&] { started = OnStart(); });
    if (started) {
        // A stop signalled already makes Run return at once.
        process.Run([this](int) { loop_->Post([this] { OnStop(); }); });
        loop_->Call([this] { OnRunEnd(); });
    }
    loop_.reset();
    std::lock_guard lock(stop_->mutex);
    stop_->process = nullptr;
}

}  // namespace fwd
