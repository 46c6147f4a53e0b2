#pragma once
// The server's shell: its command line, its event source and the loop that runs everything on
// one service thread. "-install" and "-remove" write and delete its systemd unit and event
// source; without arguments it is the service only when systemd started it, and reports its
// states through NOTIFY_SOCKET. "-debug" runs the server in the foreground until SIGTERM or
// SIGINT stops it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "events/event_table.h"

namespace eventlog {
class EventSource;
class MessageTable;
}  // namespace eventlog
namespace net {
class Loop;
}

namespace fwd {

inline constexpr std::string_view kServiceName = "Tessaro Server";
inline constexpr std::string_view kDisplayName = "Tessaro Server";
// A command line the shell does not know: the usage is shown and nothing starts.
inline constexpr int kUsageExitCode = 2;
// The event source's key under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kEventSourceKey =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tessaro Server";

// Service states as the service control manager numbers them.
inline constexpr int kServiceStopped = 1;
inline constexpr int kServiceStartPending = 2;
inline constexpr int kServiceStopPending = 3;
inline constexpr int kServiceRunning = 4;

class ServiceApplication {
  public:
    ServiceApplication();
    virtual ~ServiceApplication();
    ServiceApplication(const ServiceApplication&) = delete;
    ServiceApplication& operator=(const ServiceApplication&) = delete;

    // Reads the command line and does what it asks; the process's exit code.
    int Main(int argc, char** argv);

    // Signals the stop event: the loop ends.
    virtual void OnStop() { SignalStop(); }
    // After the loop has ended, on the service thread.
    virtual void OnRunEnd() {}
    // On the service thread before anything else runs there; false ends the run at once.
    virtual bool OnStart() { return true; }
    virtual void ShowUsage();
    // Runs the server in the foreground until the stop event; the exit code.
    virtual int RunDebug(int argc, char** argv);
    // Runs the server as systemd's service until the stop event; the exit code.
    virtual int RunService();
    // Each shows what it did; 0 done, 1 failed.
    virtual int InstallService();
    virtual int RemoveService();

    // In debug mode no report is made: true. Under systemd: READY=1 when running, STOPPING=1
    // while stopping, each pending state extending the manager's time-out by its wait hint.
    bool SetStatus(int state, int exit_code, int wait_hint);
    void ResetCheckpoint() { checkpoint_ = 0; }
    // One event to the event log. Any thread.
    void LogEvent(std::uint32_t id, int type, const std::vector<std::string>& strings,
                  std::string_view raw = {});
    void Report(const EventReport& report) { LogEvent(report.id, report.type, report.strings); }
    // The stop event; any thread.
    void SignalStop();
    // The service thread's loop while the server runs; null before and after.
    net::Loop* GetLoop() const { return loop_.get(); }
    bool IsDebug() const { return debug_ != 0; }
    int GetExitCode() const { return exit_code_; }

  protected:
    // Runs OnStart on the loop's thread, then waits for the stop event with the stop controls
    // reaching OnStop on the loop, then OnRunEnd.
    void RunLoop();

  private:
    std::unique_ptr<eventlog::MessageTable> table_;
    std::unique_ptr<eventlog::EventSource> events_;
    std::unique_ptr<net::Loop> loop_;
    int debug_ = 0;
    int exit_code_ = 0;
    std::int32_t checkpoint_ = 0;
    struct StopEvent;
    std::unique_ptr<StopEvent> stop_;
};

}  // namespace fwd
