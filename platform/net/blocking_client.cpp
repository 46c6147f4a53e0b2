#include "net/blocking_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "net/tcp_socket.h"
#include "net/winsock.h"
#include "win32/clock.h"

namespace net {

namespace {

// Real time between looks at the platform clock, which a test may move on meanwhile.
constexpr std::int64_t kSliceMs = 50;

int SystemError(int error) {
    return winsock::FromError(std::error_code(error, std::system_category()));
}

}  // namespace

BlockingClient::~BlockingClient() { Close(); }

void BlockingClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int BlockingClient::Wait(short events, std::int64_t deadline_ms) {
    for (;;) {
        const std::int64_t left = deadline_ms - win32::clock::elapsed_ms();
        if (left <= 0) return winsock::kTimedOut;
        pollfd p{fd_, events, 0};
        const int n = ::poll(&p, 1, int(std::min(left, kSliceMs)));
        if (n < 0 && errno != EINTR) return SystemError(errno);
        if (n > 0) return 0;
    }
}

int BlockingClient::Connect(std::string_view host, std::uint16_t port, std::int64_t deadline_ms) {
    Close();
    std::uint32_t address = 0;
    if (const int error = ResolveHost(host, address); error != 0) return error;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return SystemError(errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return 0;
    if (errno != EINPROGRESS) {
        const int error = SystemError(errno);
        Close();
        return error;
    }
    if (const int error = Wait(POLLOUT, deadline_ms); error != 0) {
        Close();
        return error;
    }
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) {
        Close();
        return SystemError(error);
    }
    return 0;
}

int BlockingClient::SendAll(std::string_view bytes, std::int64_t deadline_ms) {
    if (fd_ < 0) return winsock::kNotConnected;
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return SystemError(errno);
        if (const int error = Wait(POLLOUT, deadline_ms); error != 0) return error;
    }
    return 0;
}

int BlockingClient::ReceiveUntil(char end, std::size_t most, std::int64_t deadline_ms,
                                 std::string& out) {
    out.clear();
    if (fd_ < 0) return winsock::kNotConnected;
    while (out.size() < most) {
        char byte = 0;
        const ssize_t n = ::recv(fd_, &byte, 1, 0);
        if (n == 1) {
            out += byte;
            if (byte == end) return 0;
            continue;
        }
        if (n == 0) return 0;
        if (errno != EAGAIN && errno != EINTR) return SystemError(errno);
        if (const int error = Wait(POLLIN, deadline_ms); error != 0) return error;
    }
    return kMessageTooLong;
}

}  // namespace net
