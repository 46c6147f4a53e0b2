#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

namespace ui {
namespace {

std::atomic<bool> g_raise{false}, g_stop{false};

void on_signal(int signal) {
    if (signal == SIGUSR1) g_raise = true;
    if (signal == SIGTERM) g_stop = true;
}

std::string lock_folder(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return r;
    if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
    return "/tmp";
}

}  // namespace

SingleInstance::SingleInstance(const std::string& name, const std::string& lockDir)
    : path_(lock_folder(lockDir) + "/" + name + "-" + std::to_string(::getuid()) + ".lock") {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) >= 0) fd_ = fd;
        if (fd_ < 0) ::close(fd);
        return;
    }
    char text[32] = {};
    if (::pread(fd, text, sizeof text - 1, 0) > 0) holder_ = static_cast<pid_t>(std::atol(text));
    ::close(fd);
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstance::raise_first() const {
    return !first() && holder_ > 0 && ::kill(holder_, SIGUSR1) == 0;
}

void install_signal_flags() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool take_raise_request() { return g_raise.exchange(false); }
bool take_stop_request() { return g_stop.exchange(false); }

}  // namespace ui
