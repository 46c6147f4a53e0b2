#include "service/service.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace service {

static_assert(sizeof(sigset_t) <= 128);

ServiceProcess::ServiceProcess(bool pause_controls) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    if (pause_controls) {
        sigaddset(&stop, SIGUSR1);
        sigaddset(&stop, SIGUSR2);
    }
    sigset_t old;
    restore_ = pthread_sigmask(SIG_BLOCK, &stop, &old) == 0;
    std::memcpy(old_mask_, &old, sizeof old);
    signal_fd_ = ::signalfd(-1, &stop, SFD_CLOEXEC);
    stopped_fd_ = ::eventfd(0, EFD_CLOEXEC);
}

ServiceProcess::~ServiceProcess() {
    if (signal_fd_ >= 0) ::close(signal_fd_);
    if (stopped_fd_ >= 0) ::close(stopped_fd_);
    if (restore_) {
        sigset_t old;
        std::memcpy(&old, old_mask_, sizeof old);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
}

void ServiceProcess::Run(const std::function<void(int signal)>& on_stop_control) {
    for (;;) {
        pollfd fds[2] = {{stopped_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents & POLLIN) return;
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signal_fd_, &info, sizeof info) == sizeof info)
                on_stop_control(static_cast<int>(info.ssi_signo));
        }
    }
}

void ServiceProcess::Stopped() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopped_fd_, &one, sizeof one);
}

}  // namespace service
