#include "common/admin_message.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/winsock.h"

namespace fwd {

namespace {

int SocketError() {
    return net::winsock::FromError(std::error_code(errno, std::system_category()));
}

}  // namespace

int CStreamSocket::Create(const char* port_or_service) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = SocketError();
        return -1;
    }
    if (port_or_service) {
        char* end = nullptr;
        long port = std::strtol(port_or_service, &end, 10);
        if (!*port_or_service || *end) {
            servent* service = ::getservbyname(port_or_service, "tcp");
            port = service ? ntohs(static_cast<std::uint16_t>(service->s_port)) : -1;
        }
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (port < 0 || port > 65535 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 5) != 0) {
            error_ = port < 0 || port > 65535 ? net::winsock::kHostNotFound : SocketError();
            ::close(fd);
            return -1;
        }
        listening_ = true;
    }
    fd_ = fd;
    return fd;
}

int CStreamSocket::CreateOnPort(int port) {
    if (port <= 0) return -1;
    return Create(std::to_string(port).c_str());
}

int CStreamSocket::Accept(CStreamSocket& into) {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            into.fd_ = fd;
            return 0;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        error_ = SocketError();
        return error_ ? error_ : net::winsock::kInterrupted;
    }
}

int CStreamSocket::Connect(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0 || !found) {
        error_ = net::winsock::FromResolver(resolved);
        return error_;
    }
    int result = net::winsock::kHostNotFound;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            fd_ = fd;
            result = 0;
            break;
        }
        result = SocketError();
        ::close(fd);
    }
    ::freeaddrinfo(found);
    error_ = result;
    return result;
}

void CStreamSocket::Close() {
    std::lock_guard lock(handle_mutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
    listening_ = false;
}

void CStreamSocket::Shutdown() {
    std::lock_guard lock(handle_mutex_);
    const int fd = fd_;
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

int CStreamSocket::SendFrame(std::span<const std::uint8_t> body) {
    const Bytes frame = BuildFrame(body);
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = SocketError();
            return -1;
        }
        sent += static_cast<std::size_t>(n);
    }
    return 0;
}

bool CStreamSocket::ReadExactly(std::uint8_t* into, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd_, into, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error_ = got == 0 ? 0 : SocketError();
            return false;
        }
        into += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<Bytes> CStreamSocket::ReceiveFrame() {
    std::uint8_t prefix[4];
    if (!ReadExactly(prefix, sizeof prefix)) return std::nullopt;
    const std::uint32_t n = std::uint32_t{prefix[0]} << 24 | std::uint32_t{prefix[1]} << 16 |
                            std::uint32_t{prefix[2]} << 8 | prefix[3];
    if (n > kAdminBodyLimit) return std::nullopt;
    Bytes body(n);
    if (n > 0 && !ReadExactly(body.data(), n)) return std::nullopt;
    return UnscrambleBuffer(body);
}

std::uint16_t CStreamSocket::LocalPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

std::string CStreamSocket::PeerAddress() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

std::optional<std::int32_t> AdminBodyReader::Int() {
    if (body_.size() < at_ + 4) return std::nullopt;
    const std::uint32_t v = std::uint32_t{body_[at_]} << 24 | std::uint32_t{body_[at_ + 1]} << 16 |
                            std::uint32_t{body_[at_ + 2]} << 8 | body_[at_ + 3];
    at_ += 4;
    return static_cast<std::int32_t>(v);
}

std::optional<std::uint8_t> AdminBodyReader::Byte() {
    if (at_ >= body_.size()) return std::nullopt;
    return body_[at_++];
}

std::optional<std::string> AdminBodyReader::String() {
    for (std::size_t i = at_; i < body_.size(); ++i) {
        if (body_[i] != 0) continue;
        std::string text(reinterpret_cast<const char*>(body_.data() + at_), i - at_);
        at_ = i + 1;
        return text;
    }
    return std::nullopt;
}

CAdminMessage::~CAdminMessage() {
    if (connection_) connection_->Close();
}

void CAdminMessage::Close() {
    if (connection_) connection_->Close();
}

int CAdminMessage::Put(const void* bytes, std::size_t n) {
    if (length_ + n > sizeof buffer_) return kAdminBufferFull;
    std::memcpy(buffer_ + length_, bytes, n);
    length_ += n;
    return kAdminSuccess;
}

int CAdminMessage::PutInt(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24),
                                   static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return Put(bytes, sizeof bytes);
}

int CAdminMessage::PutByte(std::uint8_t value) { return Put(&value, 1); }

int CAdminMessage::PutString(std::string_view text) {
    if (length_ + text.size() + 1 > sizeof buffer_) return kAdminBufferFull;
    Put(text.data(), text.size());
    return PutByte(0);
}

int CAdminMessage::Send() {
    if (length_ < sizeof buffer_) buffer_[length_++] = 0;
    if (!connection_ || connection_->SendFrame(Buffered()) != 0) return kAdminSendFailed;
    return kAdminSuccess;
}

int CAdminMessage::Receive() {
    received_.clear();
    std::optional<Bytes> body;
    if (connection_) body = connection_->ReceiveFrame();
    if (!body) {
        Close();
        return kAdminReceiveFailed;
    }
    received_ = std::move(*body);
    return kAdminSuccess;
}

void CAdminMessage::Clear() {
    std::memset(buffer_, 0, sizeof buffer_);
    length_ = 0;
}

Bytes BuildAdminHello(std::int32_t version, std::uint8_t logon_type, std::string_view user,
                      std::string_view password) {
    const auto v = static_cast<std::uint32_t>(version);
    Bytes body;
    body.reserve(7 + user.size() + password.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(static_cast<std::uint8_t>(v >> shift));
    body.push_back(logon_type);
    for (std::string_view text : {user, password}) {
        for (char c : text) body.push_back(static_cast<std::uint8_t>(c));
        body.push_back(0);
    }
    return body;
}

}  // namespace fwd
