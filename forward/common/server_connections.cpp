#include "common/server_connections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "win32/clock.h"
#include "win32/profile_file.h"

namespace fwd {

namespace {

// Real time between looks at the platform clock while a socket waits.
constexpr int kSliceMs = 20;
constexpr char kNone[] = "NONE";

std::int64_t SettingMs(const char* name, std::int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    if (*end || seconds < 0) return fallback;
    return seconds * 1000;
}

}  // namespace

ClientTimeouts ClientTimeoutsFromSettings() {
    ClientTimeouts t;
    t.connect_ms = SettingMs("YVCLNT32_CONNECT_TIMEOUT", t.connect_ms);
    t.reply_ms = SettingMs("YVCLNT32_REPLY_TIMEOUT", t.reply_ms);
    return t;
}

int CClientSocket::Create() {
    if (fd_ >= 0) return 3;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        last_error_ = errno;
        return 2;
    }
    return 0;
}

int CClientSocket::Connect(std::string_view host, std::int32_t port) {
    return Connect(host, std::to_string(port));
}

int CClientSocket::Connect(std::string_view host, std::string_view port_text) {
    const std::string port_string(port_text);
    long long n = std::strtoll(port_string.c_str(), nullptr, 10);
    std::uint16_t port = static_cast<std::uint16_t>(((n % 65536) + 65536) % 65536);
    if (port == 0) {
        const servent* service = ::getservbyname(port_string.c_str(), "tcp");
        if (!service) return 2;
        port = ntohs(static_cast<std::uint16_t>(service->s_port));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const std::string host_string(host);
    if (::inet_pton(AF_INET, host_string.c_str(), &address.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host_string.c_str(), nullptr, &hints, &found) != 0 || !found) return 2;
        address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    return ConnectTo(address);
}

bool CClientSocket::Wait(short events, std::int64_t since_ms, std::int64_t bound_ms) {
    for (;;) {
        pollfd p{fd_, events, 0};
        const int ready = ::poll(&p, 1, kSliceMs);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) {
            last_error_ = errno;
            return false;
        }
        if (bound_ms > 0 && win32::clock::elapsed_ms() - since_ms >= bound_ms) {
            last_error_ = ETIMEDOUT;
            return false;
        }
    }
}

int CClientSocket::ConnectTo(const sockaddr_in& address) {
    if (fd_ < 0) return 3;
    const int flags = ::fcntl(fd_, F_GETFL);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    const std::int64_t start = win32::clock::elapsed_ms();
    int error = 0;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            if (!Wait(POLLOUT, start, timeouts_.connect_ms)) return 2;
            socklen_t length = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        }
    }
    ::fcntl(fd_, F_SETFL, flags);
    last_error_ = error;
    if (error == 0) return 0;
    return error == ECONNREFUSED ? 8 : 2;
}

int CClientSocket::SendFrame(std::span<const std::uint8_t> body) {
    if (fd_ < 0) return 1;
    const Bytes frame = BuildFrame(body);
    // The reply's bound starts before the first byte goes: a peer may have the request (and a
    // test move the clock on) before send returns.
    const std::int64_t sending_at = win32::clock::elapsed_ms();
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            last_error_ = errno;
            return 1;
        }
        done += static_cast<std::size_t>(n);
    }
    sent_at_ms_ = sending_at;
    return 0;
}

std::optional<Bytes> CClientSocket::ReceiveFrame() {
    if (fd_ < 0) return std::nullopt;
    const std::int64_t since = sent_at_ms_ >= 0 ? sent_at_ms_ : win32::clock::elapsed_ms();
    std::uint8_t buffer[1024];
    for (;;) {
        if (auto body = reader_.Take()) return body;
        if (reader_.refused()) return std::nullopt;
        if (!Wait(POLLIN, since, timeouts_.reply_ms)) return std::nullopt;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            last_error_ = n < 0 ? errno : 0;
            return std::nullopt;
        }
        reader_.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    }
}

int CClientSocket::Close() {
    if (fd_ < 0) return 3;
    ::close(fd_);
    fd_ = -1;
    sent_at_ms_ = -1;
    reader_ = FrameReader();
    return 0;
}

int CServerConnection::Connect(std::string_view address, std::int32_t port) {
    address_ = address;
    port_ = port;
    return Open();
}

int CServerConnection::Open() {
    if (address_.empty()) return kConnNoAddress;
    socket_ = std::make_unique<CClientSocket>(timeouts_);
    if (socket_->Create() != 0) {
        socket_.reset();
        return kConnNoSocket;
    }
    return ConnectWithRetry();
}

int CServerConnection::ConnectWithRetry() {
    for (attempts_ = 1;; ++attempts_) {
        const int result = socket_->Connect(address_, port_);
        if (result == 0) return 0;
        if (result != 8 || attempts_ == kConnectTries) break;
        // A refused socket is not connected again: each try takes a fresh one.
        socket_->Close();
        if (socket_->Create() != 0) break;
    }
    socket_.reset();
    return kConnConnectFailed;
}

int CServerConnection::Send(std::span<const std::uint8_t> body) {
    if (address_.empty()) return kConnNoAddress;
    if (!socket_) {
        if (const int error = Open(); error != 0) return error;
    }
    return socket_->SendFrame(body) == 0 ? 0 : kConnWriteFailed;
}

std::optional<Bytes> CServerConnection::Receive() {
    if (!socket_) return std::nullopt;
    return socket_->ReceiveFrame();
}

CMerchantConnections::CMerchantConnections() { LoadIniFile(); }

void CMerchantConnections::LoadIniFile() {
    const std::string names =
        win32::get_private_profile_keys("MerchantNumber", kNone, 1024, kStoreProfileFile);
    if (names == kNone) return;
    for (const auto& name : win32::split_zero_separated(names)) {
        if (name == kNone) continue;
        // At most 12 characters: the buffer holds 13 with its zero.
        const std::string merchant =
            win32::get_private_profile_string("MerchantNumber", name, kNone, 13, kStoreProfileFile);
        if (merchant == kNone) continue;
        const std::string address =
            win32::get_private_profile_string(merchant, "RemoteIP1", kNone, 256, kStoreProfileFile);
        if (address == kNone) continue;
        const int port = win32::get_private_profile_int(merchant, "RemotePort1", kDefaultServerPort,
                                                        kStoreProfileFile);
        entries_.push_back({merchant, address, port});
    }
}

const CMerchantConnections::Entry* CMerchantConnections::FindMerchant(
    std::string_view merchant_number) const {
    for (const auto& entry : entries_)
        if (entry.merchant_number == merchant_number) return &entry;
    return nullptr;
}

CServerConnection* CMerchantConnections::FindConnection(const Entry& entry) {
    for (const auto& c : connections_)
        if (c->address() == entry.address && c->port() == entry.port) return c.get();
    return nullptr;
}

int CMerchantConnections::SendRequest(const CTransactionMessage& message) {
    CTransactionPacket packet;
    packet.SerializeFrom(message);
    const Entry* entry = FindMerchant(message.GetMerchantNumber());
    if (!entry) return kConnUnknownMerchant;
    CServerConnection* connection = FindConnection(*entry);
    if (!connection) {
        auto made = std::make_unique<CServerConnection>();
        if (const int error = made->Connect(entry->address, entry->port); error != 0) return error;
        connection = connections_.emplace_back(std::move(made)).get();
    }
    return connection->Send(packet.GetBuffer());
}

int CMerchantConnections::ReceiveReply(std::string_view merchant_number,
                                       CTransactionMessage& message) {
    const Entry* entry = FindMerchant(merchant_number);
    CServerConnection* connection = entry ? FindConnection(*entry) : nullptr;
    const auto body = connection ? connection->Receive() : std::nullopt;
    if (!body) return kConnReadFailed;
    CTransactionPacket().ParseInto(*body, message);
    return 0;
}

CServerConnections::CServerConnections() { stores_.LoadAll(); }

int CServerConnections::SendRequest(std::string_view store_name, CTransactionMessage& message) {
    const CStoreInformation* store = stores_.FindStore(store_name);
    if (!store) return kConnUnknownStore;
    message.SetMerchantNumber(store->GetMerchantNumber());
    message.SetStoreNumber(store->GetStoreNumber());
    CTransactionPacket packet;
    packet.SerializeFrom(message);
    auto& connection = connections_[std::string(store_name)];
    if (!connection) {
        auto made = std::make_unique<CServerConnection>();
        if (const int error = made->Connect(store->GetServerAddress(), store->GetServerPort());
            error != 0) {
            connections_.erase(std::string(store_name));
            return error;
        }
        connection = std::move(made);
    }
    return connection->Send(packet.GetBuffer());
}

int CServerConnections::ReceiveReply(std::string_view store_name, CTransactionMessage& message) {
    const auto it = connections_.find(std::string(store_name));
    const auto body = it == connections_.end() ? std::nullopt : it->second->Receive();
    if (!body) return kConnReadFailed;
    CTransactionPacket().ParseInto(*body, message);
    return 0;
}

}  // namespace fwd
