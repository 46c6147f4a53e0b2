#include "jw_listening_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/event_select.h"
#include "net/winsock.h"
#include "win32/events.h"

namespace {

int SocketError(int error) {
    return net::winsock::FromError(std::error_code(error, std::generic_category()));
}

}  // namespace

JwListeningSocket::~JwListeningSocket() { Close(); }

bool JwListeningSocket::Open(const std::string& address, std::uint16_t port, int backlog) {
    Close();
    error_ = 0;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        error_ = net::winsock::kHostNotFound;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = SocketError(errno);
        return false;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(fd, backlog) != 0) {
        error_ = SocketError(errno);
        ::close(fd);
        return false;
    }
    socket_ = fd;
    return true;
}

std::uint16_t JwListeningSocket::GetPort() const {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    if (socket_ < 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return 0;
    return ntohs(at.sin_port);
}

bool JwListeningSocket::BindEvent(win32::Event& event) {
    if (!net::EventSelect(socket_, event, net::kFdAccept)) {
        error_ = net::winsock::LastError();
        return false;
    }
    event_ = &event;
    return true;
}

int JwListeningSocket::Accept(std::string* peer_address) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // Accepted sockets block: the talking socket waits on its event before each receive.
    const int fd = ::accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0) {
        error_ = SocketError(errno);
        return -1;
    }
    if (peer_address) {
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
        *peer_address = dotted;
    }
    return fd;
}

void JwListeningSocket::Close() {
    if (socket_ < 0) return;
    if (event_) net::EventSelect(socket_, *event_, 0);
    event_ = nullptr;
    ::close(socket_);
    socket_ = -1;
}
