#pragma once
// A service in the manner the gateway programs expect of a service kit: its work runs on a
// thread of its own while the process's main thread takes the controls. SIGTERM and SIGINT stop
// it, SIGUSR1 pauses and SIGUSR2 continues it; systemd hears each state change (READY, STOPPING,
// STATUS). Only one lives in a process.
#include <memory>
#include <string>

namespace win32 {
class Thread;
}

namespace service {

class ControlledService {
  public:
    // Control codes, with the numbers of the service manager they stand for.
    static constexpr unsigned kControlStop = 1, kControlPause = 2, kControlContinue = 3,
                              kControlInterrogate = 4, kControlShutdown = 5;
    // What the service accepts: stop 1, pause and continue 2, shutdown 4.
    static constexpr unsigned kAcceptStop = 1, kAcceptPauseContinue = 2, kAcceptShutdown = 4;

    using ThreadRoutine = unsigned (*)(void* service);

    ControlledService(ThreadRoutine routine, unsigned controls_accepted, unsigned wait_hint_ms);
    virtual ~ControlledService();
    ControlledService(const ControlledService&) = delete;
    ControlledService& operator=(const ControlledService&) = delete;

    // Runs the service: calls ParseCommandLineParameters and OnPrepareServiceThread, starts the
    // routine with this object, reports it running and takes controls until it has stopped
    // (the routine returned, or a stop control's OnStop returned). Blocks the stop and pause
    // signals in the calling thread: call it from the main thread before others start.
    virtual bool Initialize(const std::string& service_name);
    virtual void ParseCommandLineParameters(int, char**) {}
    virtual void OnPrepareServiceThread() {}
    // On the control thread.
    virtual void OnStop() {}
    virtual void OnPause() {}
    virtual void OnContinue() {}
    virtual void OnControlCode(unsigned) {}

    // The thread that runs the routine; null before Initialize starts it.
    win32::Thread* ServiceThread() { return thread_.get(); }
    // Gives the control thread a routine thread to wait on when the work runs some other way
    // (in the console).
    void AdoptServiceThread(std::unique_ptr<win32::Thread> thread);
    // Takes one control as the control handler does.
    void HandleControl(unsigned code);
    const std::string& ServiceName() const { return name_; }

  private:
    ThreadRoutine routine_;
    unsigned accepted_;
    unsigned wait_hint_ms_;
    std::string name_;
    std::unique_ptr<win32::Thread> thread_;
};

}  // namespace service
