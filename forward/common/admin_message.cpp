#include "common/admin_message.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/winsock.h"
#include "win32/clock.h"
#include "win32/events.h"

namespace fwd {

namespace clock = win32::clock;

namespace {

// Without a cancel event, a refused connection is tried for at most this long.
constexpr std::int64_t kConnectRetryLimitMs = 30000;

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
    return Connect(host, std::to_string(port));
}

int CStreamSocket::Connect(const std::string& host, const std::string& service) {
    char* end = nullptr;
    const long number = std::strtol(service.c_str(), &end, 10);
    int port = number > 0 && number <= 65535 ? static_cast<int>(number) : 0;
    if (port == 0) {
        servent* found = ::getservbyname(service.c_str(), "tcp");
        if (!found) return -1;
        port = ntohs(static_cast<std::uint16_t>(found->s_port));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int resolved = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (resolved != 0 || !found) {
            error_ = net::winsock::FromResolver(resolved);
            return -1;
        }
        address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    return Connect(address);
}

int CStreamSocket::Connect(const sockaddr_in& address) {
    if (listening_) return -1;
    const std::int64_t limit = timeout_ms_ >= 0 ? timeout_ms_ : kConnectRetryLimitMs;
    const std::int64_t start = clock::elapsed_ms();
    for (std::int64_t wait = 1;; wait *= 2) {
        if (fd_ < 0) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                error_ = SocketError();
                return -1;
            }
            fd_ = fd;
        }
        const int failure = ConnectOnce(address);
        if (failure == 0) return fd_;
        error_ = failure > 0
                     ? net::winsock::FromError(std::error_code(failure, std::system_category()))
                     : net::winsock::kInterrupted;
        // A refused attempt leaves the socket unusable for the next one.
        Close();
        if (failure != ECONNREFUSED) return -1;
        if (cancel_) {
            if (win32::wait_for_one(*cancel_, wait) == win32::kWaitObject0) return -1;
        } else {
            if (clock::elapsed_ms() - start + wait > limit) return -1;
            clock::sleep_ms(wait);
        }
    }
}

int CStreamSocket::ConnectOnce(const sockaddr_in& address) {
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    if (!cancel_) {
        while (::connect(fd_, to, sizeof address) != 0)
            if (errno != EINTR) return errno;
        return 0;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    int failure = 0;
    if (::connect(fd_, to, sizeof address) != 0) {
        failure = errno;
        if (failure == EINPROGRESS) {
            if (!WaitReady(POLLOUT, -1)) return -1;
            socklen_t size = sizeof failure;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
        }
    }
    ::fcntl(fd_, F_SETFL, flags);
    return failure;
}

bool CStreamSocket::Cancelled() const { return cancel_ && cancel_->IsSet(); }

bool CStreamSocket::WaitReady(short events, std::int64_t deadline) {
    if (Cancelled()) return false;
    win32::Event ready(true, false);
    ready.Bind(fd_, events);
    win32::Waitable* objects[] = {&ready, cancel_};
    const std::span<win32::Waitable* const> list(objects, cancel_ ? 2 : 1);
    const std::int64_t timeout =
        deadline < 0 ? win32::kInfinite : std::max<std::int64_t>(0, deadline - clock::elapsed_ms());
    return win32::wait_for_any(list, timeout) == win32::kWaitObject0 && !Cancelled();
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

bool CStreamSocket::ReadExactly(std::uint8_t* into, std::size_t n, std::int64_t deadline) {
    const bool waits = cancel_ || deadline >= 0;
    while (n > 0) {
        if (waits && !WaitReady(POLLIN, deadline)) {
            error_ = net::winsock::kTimedOut;
            return false;
        }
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
    const std::int64_t deadline = timeout_ms_ >= 0 ? clock::elapsed_ms() + timeout_ms_ : -1;
    std::uint8_t prefix[4];
    if (!ReadExactly(prefix, sizeof prefix, deadline)) return std::nullopt;
    const std::uint32_t n = std::uint32_t{prefix[0]} << 24 | std::uint32_t{prefix[1]} << 16 |
                            std::uint32_t{prefix[2]} << 8 | prefix[3];
    if (n > kAdminBodyLimit) return std::nullopt;
    Bytes body(n);
    if (n > 0 && !ReadExactly(body.data(), n, deadline)) return std::nullopt;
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

namespace {

template <std::size_t N>
void TextOf(const char* const (&table)[N], std::int64_t at, const char* other, std::string& text) {
    text = at >= 0 && at < static_cast<std::int64_t>(N) ? table[at] : other;
}

}  // namespace

void CAdminMessage::GetErrorText(std::int32_t code, std::string& text) {
    static constexpr const char* kTexts[] = {
        "Success",
        "Error reading from socket.",
        "Error writing to socket.",
        "The hello message was improperly formatted.",
        "The version of the admin client is not supported.",
        "Invalid logon type specified.",
        "Invalid Action specified.",
        "Invalid field id specified.",
        "No store id specified.",
        "Invalid store id specified.",
        "No posport id spevified.",
        "Invalid posport id specified.",
        "Failed to retrieve datasource list.",
        "Send buffer full.",
    };
    // Compared unsigned: negative codes are out of range too.
    TextOf(kTexts, static_cast<std::uint32_t>(code), "Unknown error.", text);
}

void CAdminMessage::GetStateText(std::int32_t state, std::string& text) {
    static constexpr const char* kTexts[] = {
        "Initializing",
        "Database Login",
        "Initializing Posport Pipe",
        "Checking Posport Pipe",
        "Cleaning Batches",
        "Processing Transactions",
        "Not Accepting Transactions",
        "Database Not Connected",
        "Closing Transactions",
        "Closing Batches",
        "Shutdown",
        "Error-Check Server Event Log!",
    };
    TextOf(kTexts, state, "Unknown", text);
}

void CAdminMessage::GetPipeText(std::int32_t kind, std::string& text) {
    switch (kind) {
        case 1:
            text = "Posport";
            break;
        case 2:
            text = "K-Spec";
            break;
        case 4:
            text = "EDS";
            break;
        default:
            text = "Unknown";
    }
}

void CAdminMessage::GetModeText(std::int32_t mode, std::string& text) {
    static constexpr const char* kTexts[] = {"Production", "Test"};
    TextOf(kTexts, mode, "Unknown", text);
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
