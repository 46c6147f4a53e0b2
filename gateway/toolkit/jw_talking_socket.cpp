#include "jw_talking_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "jw_ipc_frame.h"
#include "net/winsock.h"
#include "win32/clock.h"
#include "win32/events.h"

namespace {

constexpr std::int64_t kReadSliceMs = 2000;
constexpr std::int64_t kWriteRoundMs = 100000;

int SocketError(int error) {
    return net::winsock::FromError(std::error_code(error, std::generic_category()));
}

std::int64_t NowSeconds() { return win32::clock::elapsed_ms() / 1000; }

}  // namespace

JwTalkingSocket::JwTalkingSocket() = default;

JwTalkingSocket::JwTalkingSocket(int socket, win32::Event* event, long mask) : mask_(mask) {
    vSetSocket(socket);
    event_ = event;
    if (socket_ >= 0 && event_) net::EventSelect(socket_, *event_, mask_);
}

JwTalkingSocket::JwTalkingSocket(const std::string& address, std::uint16_t port, long mask)
    : address_(address), port_(port), mask_(mask) {}

JwTalkingSocket::JwTalkingSocket(const std::string& address, const std::string& port, long mask)
    : address_(address), port_(static_cast<std::uint16_t>(std::atoi(port.c_str()))), mask_(mask) {}

JwTalkingSocket::~JwTalkingSocket() {
    CloseOwnedEvent();
    if (socket_ >= 0) {
        if (event_) net::EventSelect(socket_, *event_, 0);
        ::close(socket_);
    }
}

void JwTalkingSocket::CloseOwnedEvent() {
    if (owned_event_) {
        if (socket_ >= 0) net::EventSelect(socket_, *owned_event_, 0);
        if (event_ == owned_event_.get()) event_ = nullptr;
        owned_event_.reset();
    }
}

void JwTalkingSocket::Close() {
    CloseOwnedEvent();
    if (socket_ >= 0) {
        if (event_) net::EventSelect(socket_, *event_, 0);
        ::close(socket_);
        socket_ = -1;
    }
}

bool JwTalkingSocket::Open() { return Open(address_, port_); }

bool JwTalkingSocket::Open(const std::string& address, std::uint16_t port) {
    address_ = address;
    port_ = port;
    error_ = 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        error_ = net::winsock::kHostNotFound;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = SocketError(errno);
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        error_ = SocketError(errno);
        ::close(fd);
        return false;
    }
    vSetSocket(fd);
    name_ = address + " (" + address + ") Port: " + std::to_string(port);
    if (event_) net::EventSelect(socket_, *event_, mask_);
    return true;
}

void JwTalkingSocket::vSetEventHandle(win32::Event* event) {
    CloseOwnedEvent();
    event_ = event;
    if (socket_ >= 0 && event_) net::EventSelect(socket_, *event_, mask_);
}

win32::Event* JwTalkingSocket::hGetEventHandle() {
    if (!event_) {
        owned_event_ = std::make_unique<win32::Event>(false, false);
        event_ = owned_event_.get();
        if (socket_ >= 0) net::EventSelect(socket_, *event_, mask_);
    }
    return event_;
}

void JwTalkingSocket::vSetSocket(int socket) {
    if (socket_ >= 0 && socket_ != socket) {
        if (event_) net::EventSelect(socket_, *event_, 0);
        ::close(socket_);
    }
    socket_ = socket;
    if (socket_ >= 0) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
            peer.sin_family == AF_INET) {
            char dotted[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
            address_ = dotted;
            port_ = ntohs(peer.sin_port);
        }
    }
}

void JwTalkingSocket::vSetSynchString(const char* bytes, unsigned long length) {
    sync_.assign(bytes, std::min<unsigned long>(length, jw::kMaxSyncLength));
}

void JwTalkingSocket::SelectOwnMask() {
    if (event_ && socket_ >= 0) net::EventSelect(socket_, *event_, mask_);
}

bool JwTalkingSocket::bWrite(const char* data, unsigned long length) {
    error_ = 0;
    if (socket_ < 0) {
        error_ = net::winsock::kNotSocket;
        return false;
    }
    if (!event_) {
        unsigned long sent = 0;
        while (sent < length) {
            const ssize_t n = ::send(socket_, data + sent, length - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error_ = SocketError(errno);
                return false;
            }
            sent += static_cast<unsigned long>(n);
        }
        return true;
    }
    // What the socket takes now goes at once; only the rest waits for room.
    unsigned long sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(socket_, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<unsigned long>(n);
    }
    if (sent == length) return true;
    if (!net::EventSelect(socket_, *event_, net::kFdWrite | net::kFdClose)) {
        error_ = net::winsock::LastError();
        return false;
    }
    bool ok = true;
    while (ok && sent < length) {
        if (win32::wait_for_one(*event_, kWriteRoundMs) != win32::kWaitObject0) {
            ok = false;
            break;
        }
        long events = 0;
        if (!net::EnumNetworkEvents(socket_, *event_, events)) {
            error_ = net::winsock::LastError();
            ok = false;
            break;
        }
        if (events & net::kFdClose) {
            Close();
            ok = false;
            break;
        }
        if (!(events & net::kFdWrite)) continue;
        const ssize_t n = ::send(socket_, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += static_cast<unsigned long>(n);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error_ = SocketError(errno);
            ok = false;
        }
    }
    SelectOwnMask();
    return ok;
}

bool JwTalkingSocket::bWriteIPC(const char* payload, unsigned long length) {
    const std::string head = jw::FrameHead(sync_, length);
    if (head.empty()) return false;
    // One write: a head sent apart waits for the peer's delayed acknowledgement.
    std::string frame = head;
    frame.append(payload, length);
    return bWrite(frame.data(), frame.size()) && error_ == 0;
}

int JwTalkingSocket::nReadIPC(char* buffer, unsigned long size, unsigned long& received,
                              int timeout_seconds) {
    const std::int64_t deadline = NowSeconds() + timeout_seconds;
    hGetEventHandle();
    SelectOwnMask();
    jw::IpcFrameReader reader(sync_, size);
    std::vector<std::uint8_t> chunk(sync_.size() + 5);
    // Bytes already waiting are taken before any wait.
    bool try_now = true;
    while (NowSeconds() < deadline) {
        if (socket_ < 0) return kReadError;
        if (!try_now) {
            if (win32::wait_for_one(*event_, kReadSliceMs) != win32::kWaitObject0) continue;
            long events = 0;
            if (!net::EnumNetworkEvents(socket_, *event_, events)) return kReadError;
            if (!(events & net::kFdRead) && (events & net::kFdClose)) {
                Close();
                return kReadError;
            }
            if (!(events & net::kFdRead)) continue;
        }
        try_now = false;
        const std::size_t wanted = reader.Wanted();
        if (chunk.size() < wanted) chunk.resize(std::min<std::size_t>(wanted, 65536));
        const ssize_t n =
            ::recv(socket_, chunk.data(), std::min(wanted, chunk.size()), MSG_DONTWAIT);
        if (n == 0) {
            Close();
            return kReadError;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                error_ = SocketError(errno);
            continue;
        }
        try_now = true;  // more may follow at once
        reader.Feed(chunk.data(), static_cast<std::size_t>(n));
        if (reader.status() == jw::IpcFrameReader::kFailed) return kReadError;
        if (reader.status() == jw::IpcFrameReader::kDone) {
            std::copy(reader.payload().begin(), reader.payload().end(), buffer);
            received = reader.length();
            return kReadDone;
        }
    }
    return kReadTimeout;
}

int JwTalkingSocket::nReadIPC(unsigned char** buffer, unsigned long* length, int timeout_seconds) {
    *buffer = nullptr;
    std::vector<unsigned char> first(20000);
    unsigned long got = 0;
    int result = nReadNBytes(first.data(), first.size(), &got, timeout_seconds, 0);
    if (result != kReadDone) return result;
    jw::IpcFrameReader reader(sync_, jw::kMaxPayload);
    // Bytes past the frame's end are not kept: each side sends one frame at a time.
    reader.Feed(first.data(), got);
    if (!reader.head_read()) {
        std::vector<unsigned char> rest(reader.Wanted());
        unsigned long more = 0;
        result = nReadNBytes(rest.data(), rest.size(), &more, timeout_seconds, 1);
        if (result != kReadDone) return result;
        reader.Feed(rest.data(), more);
    }
    if (reader.status() == jw::IpcFrameReader::kFailed) return kReadError;
    *length = reader.length();
    if (reader.status() == jw::IpcFrameReader::kMore) {
        std::vector<unsigned char> rest(reader.Wanted());
        unsigned long more = 0;
        result = nReadNBytes(rest.data(), rest.size(), &more, timeout_seconds, 1);
        if (result != kReadDone) return result;
        reader.Feed(rest.data(), more);
    }
    if (reader.status() != jw::IpcFrameReader::kDone) return kReadError;
    auto* out = new (std::nothrow) unsigned char[reader.length() + 1];
    if (!out) return kReadError;
    std::copy(reader.payload().begin(), reader.payload().end(), out);
    *buffer = out;
    return kReadDone;
}

int JwTalkingSocket::nReadNBytes(unsigned char* buffer, unsigned long size, unsigned long* received,
                                 int timeout_seconds, int fill) {
    const std::int64_t deadline = NowSeconds() + timeout_seconds;
    *received = 0;
    if (fill && size == 0) return kReadDone;
    hGetEventHandle();
    SelectOwnMask();
    while (NowSeconds() < deadline) {
        if (socket_ < 0) return kReadError;
        if (win32::wait_for_one(*event_, kReadSliceMs) != win32::kWaitObject0) continue;
        long events = 0;
        if (!net::EnumNetworkEvents(socket_, *event_, events)) return kReadError;
        if (events & net::kFdClose) {
            Close();
            return kReadError;
        }
        if (!(events & net::kFdRead)) continue;
        const ssize_t n = ::recv(socket_, buffer + *received, size - *received, MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                error_ = SocketError(errno);
            continue;
        }
        *received += static_cast<unsigned long>(n);
        if (!fill || *received >= size) return kReadDone;
    }
    return kReadTimeout;
}
