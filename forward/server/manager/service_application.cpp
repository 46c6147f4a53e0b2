#include "manager/service_application.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <condition_variable>
#include <mutex>

#include "eventlog/eventlog.h"
#include "net/loop.h"
#include "registry/registry.h"
#include "service/service.h"
#include "service/systemd.h"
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
        if (service::under_systemd()) return RunService();
        LogEvent(kEventNoDispatcher, kEventError, {});
        return 1;
    }
    const char* word = command + 1;
    if (strcasecmp(word, "install") == 0) return InstallService();
    if (strcasecmp(word, "remove") == 0) return RemoveService();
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

namespace {

void Show(const std::string& text) {
    win32::message_box({}, text, std::string(kDisplayName), win32::kMbOk);
}

// The last system error's text, as the install and remove messages give it.
std::string ErrorText(int error) {
    char text[256];
    std::snprintf(text, sizeof text, "%s (0x%x)", std::strerror(error), error);
    return text;
}

std::string ProgramPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int ServiceApplication::InstallService() {
    const std::string display(kDisplayName);
    const std::string program = ProgramPath();
    if (program.empty()) {
        Show("Unable to install " + display + " - " + ErrorText(errno));
        return 1;
    }
    if (!service::install_unit(service::unit_settings(), kServiceName, kDisplayName, program)) {
        Show("CreateService failed - " + ErrorText(errno));
        return 1;
    }
    Show(display + " installed.");
    using registry::Hive;
    if (!registry::create_key(Hive::LocalMachine, kEventSourceKey, "")) {
        Show("Could not create registry key");
        return 1;
    }
    if (!registry::write_string(Hive::LocalMachine, kEventSourceKey, "EventMessageFile", program)) {
        Show("Could not set event message file");
        return 1;
    }
    if (!registry::write_integer(Hive::LocalMachine, kEventSourceKey, "TypesSupported", 7)) {
        Show("Could not set supported types");
        return 1;
    }
    return 0;
}

int ServiceApplication::RemoveService() {
    const std::string display(kDisplayName);
    int result = 0;
    if (service::remove_unit(service::unit_settings(), kServiceName)) {
        Show(display + " removed.");
    } else {
        Show("DeleteService failed - " + ErrorText(errno) + ".");
        result = 1;
    }
    if (!registry::delete_key(registry::Hive::LocalMachine, kEventSourceKey)) {
        Show("Unable to remove registry settings");
        result = 1;
    }
    return result;
}

int ServiceApplication::RunService() {
    debug_ = 0;
    SetStatus(kServiceStartPending, 0, 3000);
    RunLoop();
    return exit_code_;
}

bool ServiceApplication::SetStatus(int state, int, int wait_hint) {
    if (debug_) return true;
    if (state != kServiceRunning && state != kServiceStopped) ++checkpoint_;
    // Outside systemd there is no one to report to.
    if (!std::getenv("NOTIFY_SOCKET")) return true;
    std::string report;
    if (state == kServiceRunning) report = "READY=1";
    if (state == kServiceStopPending) report = "STOPPING=1\n";
    if (state == kServiceStartPending || state == kServiceStopPending)
        report += "EXTEND_TIMEOUT_USEC=" + std::to_string(std::int64_t{wait_hint} * 1000);
    if (report.empty() || service::notify(report)) return true;
    LogEvent(kEventStatusFailed, kEventError, {});
    return false;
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
