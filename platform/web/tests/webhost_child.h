#pragma once
// For tests of the host program: zov-webhost as a child process with settings of its own in its
// environment, and plain loopback sockets that behave as clients do (silent, trickling, short).
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace webtest {

using Clock = std::chrono::steady_clock;

class WebHostChild {
  public:
    // Starts the host with the mounts ("/ext=LIBRARY") and the settings ("NAME=value") and reads
    // what it says up to its listening line; said() holds it.
    bool Start(const std::vector<std::string>& mounts, const std::vector<std::string>& settings) {
        int out[2];
        if (::pipe(out) != 0) return false;
        std::vector<std::string> env(settings);
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp, argv{const_cast<char*>(ZOV_WEBHOST)};
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args(mounts);
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execve(ZOV_WEBHOST, argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        while (said_.find("listening on 127.0.0.1:") == std::string::npos || said_.back() != '\n') {
            if (::read(out[0], &c, 1) != 1) break;
            said_ += c;
        }
        ::close(out[0]);
        const std::size_t at = said_.find("listening on 127.0.0.1:");
        if (at == std::string::npos) return false;
        port_ = static_cast<std::uint16_t>(std::stoul(said_.substr(at + 23)));
        return true;
    }
    // SIGTERM, and the exit status (-1 when it did not end by exit).
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = -1;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~WebHostChild() { Stop(); }

    std::uint16_t port() const { return port_; }
    const std::string& said() const { return said_; }
    std::size_t Count(const char* what) const {
        std::error_code error;
        std::size_t n = 0;
        for (std::filesystem::directory_iterator
                 i("/proc/" + std::to_string(pid_) + "/" + what, error),
             end;
             !error && i != end; i.increment(error))
            ++n;
        return n;
    }
    std::size_t threads() const { return Count("task"); }
    std::size_t descriptors() const { return Count("fd"); }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string said_;
};

// A connected socket to the loopback port with the bytes sent (-1 when it cannot connect).
inline int Connect(std::uint16_t port, const std::string& bytes = "") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the peer sends until it closes, read for at most the bound; closed tells whether it did.
inline std::string ReadToClose(int fd, std::chrono::milliseconds bound, bool* closed = nullptr) {
    const auto until = Clock::now() + bound;
    std::string text;
    if (closed) *closed = false;
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace webtest
