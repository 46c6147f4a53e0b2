#pragma once
// The base of every gateway service, and the publication of a task's state and progress in the
// registry for a status display.
//
// A service program is a console program: with no argument it runs as the service (systemd
// starts it so); with "install", "remove" or "run" it writes its unit, removes it, or runs its
// work in the console. Either way SIGTERM and SIGINT stop it, SIGUSR1 pauses and SIGUSR2
// continues it. The work loop polls bShouldStop (which holds a paused service) or waits on the
// stop event.
#include <cstdint>
#include <memory>
#include <string>

#include "gt_retval.h"
#include "service/controlled_service.h"
#include "win32/events.h"

class JwLog;

// The state and running time of a task, in
// HKEY_LOCAL_MACHINE\SOFTWARE\Vostrane\<product>\<task>[\CurrentVersion] (never created here).
// The log must outlive it.
class JwTaskStatus {
  public:
    using eTaskStatus = unsigned long;

    // Opens at once; a key that cannot be opened logs 610.
    JwTaskStatus(const char* product, const char* task, JwLog* log);
    explicit JwTaskStatus(JwLog* log);

    void vSetProduct(const std::string& product) { product_ = product; }
    void vSetTask(const std::string& task) { task_ = task; }
    bool bOpen();
    // Writes "UIStatusString" (running time and text) and "UIStatusIcon" (the state), at most
    // once per update period while the state stays the same.
    bool bUpdateTaskStatus(eTaskStatus state, const char* text);
    eTaskStatus eGetCurrentStatus() const { return state_; }
    // "%D Days %H Hours %M Mins. %S Secs.  " of a running time.
    static std::string RunningTimeText(std::int64_t seconds);

  private:
    std::string key_;  // empty while not open
    std::string product_;
    std::string task_;
    eTaskStatus state_ = 0;
    std::int64_t start_seconds_;
    JwLog* log_;
    unsigned long update_frequency_ = 5;
    bool enabled_ = true;
};

// The progress of a long task under a key of HKEY_LOCAL_MACHINE: "Progress" in percent,
// "StatusMsg" and "UICurrentStatus".
class JwStatusIndicator {
  public:
    JwStatusIndicator(const char* key_path, long start, long end);
    void vUpdateStatus(long value);
    void vUpdateUICurrentStatus(long value);
    void vUpdateProgressInd(long percent);
    void vUpdateStatusMsg(const char* text);

  private:
    long bGetUpdateRefresh();

    std::string key_;
    long end_;
    long start_;
    long last_;
    long refresh_;
    float step_;
    float factor_;
};

class JwService : public service::ControlledService {
  public:
    // The log must outlive the service. The family passes 10000, 7 and 5000.
    JwService(JwLog* log, unsigned long stop_wait_ms, unsigned controls_accepted,
              unsigned wait_hint_ms);
    ~JwService() override;

    // Runs as the service until it has stopped; with a product, publishes the task status.
    bool Initialize(const char* service_name, const char* product);
    using service::ControlledService::Initialize;
    // The console entry: "install" [display name], "remove", "run" (any case); any other
    // argument does nothing and gives true.
    bool bRunwithoutSCM(int argc, char** argv, const char* service_name, const char* product);
    bool bServiceThreadExitSuccess() const { return exit_success_; }
    static unsigned MainServiceThread(void* service);

    void OnControlCode(unsigned) override {}
    void OnStop() override;
    void OnPause() override;
    void OnContinue() override;
    virtual bool bPreRun() { return true; }
    virtual bool bPostRun() { return true; }
    virtual bool bDoWork() = 0;

  protected:
    // True once stopping; while paused it waits for continue or stop.
    bool bShouldStop();
    // The manual-reset stop event, for waits beside other objects.
    win32::Event& StopEvent() { return stop_event_; }
    bool bInitStatusUpdate(const char* task, const char* product);
    // Lines the service's unit adds to its [Service] section (each ending in a line feed).
    virtual std::string UnitServiceLines() const { return {}; }

    JwTaskStatus task_status_;
    JwLog* log_;

  private:
    bool bGoToWork();

    win32::Event stop_event_{true, false};
    win32::Event running_{true, true};  // reset while paused
    bool exit_success_ = false;
    bool status_update_ = false;
    unsigned long stop_wait_ms_;
};
