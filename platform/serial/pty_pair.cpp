#include "serial/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace serial {

PtyPair::PtyPair() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
    char name[128];
    if (::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0 || ::ptsname_r(fd_, name, sizeof name) != 0) {
        const int e = errno;
        ::close(fd_);
        throw std::system_error(e, std::generic_category(), "pseudo-terminal");
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    // The far end reports a hang-up only once the near end has been closed; open and close it
    // once so that near_open() is false until someone really opens it.
    const int near = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (near >= 0) ::close(near);
}

PtyPair::~PtyPair() { close_far(); }

bool PtyPair::write(std::string_view bytes) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 10000) <= 0) return false;
        } else {
            return false;
        }
    }
    return fd_ >= 0;
}

std::string PtyPair::read_available() {
    std::string out;
    char buffer[512];
    while (fd_ >= 0) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return out;
}

std::string PtyPair::read_exact(std::size_t count, int limit_ms) {
    std::string out;
    char buffer[512];
    while (fd_ >= 0 && out.size() < count) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, limit_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) break;
        const std::size_t want =
            count - out.size() < sizeof buffer ? count - out.size() : sizeof buffer;
        const ssize_t n = ::read(fd_, buffer, want);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (!(n < 0 && (errno == EAGAIN || errno == EINTR))) {
            break;
        }
    }
    return out;
}

bool PtyPair::near_open() const {
    if (fd_ < 0) return false;
    pollfd p{fd_, 0, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

void PtyPair::close_far() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace serial
