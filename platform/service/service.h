#pragma once
// A server as a foreground process: SIGTERM and SIGINT are its stop control, and for a server
// that takes them SIGUSR1 and SIGUSR2 its pause and continue controls. The process keeps running
// after a stop control until the server says it has stopped, so that it can finish what it holds
// first.
#include <functional>

namespace service {

class ServiceProcess {
  public:
    // Blocks SIGTERM and SIGINT in the calling thread and in every thread it starts afterwards,
    // so construct it before any other thread starts. At most one lives at a time.
    // With pause_controls, SIGUSR1 and SIGUSR2 are taken as well.
    explicit ServiceProcess(bool pause_controls = false);
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    // Restores the signal mask of the constructing thread.
    ~ServiceProcess();

    // On the constructing thread: waits; each control signal calls on_stop_control on this
    // thread (a server posts its stop path to its loop from there). Returns once Stopped was
    // called.
    void Run(const std::function<void(int signal)>& on_stop_control);
    // Any thread: the server has stopped; Run returns. Before Run it returns at once.
    void Stopped();

  private:
    int signal_fd_ = -1;
    int stopped_fd_ = -1;
    bool restore_ = false;
    unsigned char old_mask_[128] = {};  // the sigset_t of the constructing thread
};

}  // namespace service
