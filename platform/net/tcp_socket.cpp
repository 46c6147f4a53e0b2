#include "tcp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <asio.hpp>
#include <cctype>
#include <cstring>

#include "ui_loop.h"
#include "winsock.h"

namespace net {

namespace {

using asio::ip::tcp;

bool WouldBlock(const std::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

int Code(const std::error_code& error) {
    return winsock::FromError(error ? std::error_code(error.value(), std::system_category())
                                    : error);
}

bool EndsWithInvalid(std::string_view host) {
    constexpr std::string_view kSuffix = "invalid";
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.size() < kSuffix.size()) return false;
    const std::string_view tail = host.substr(host.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kSuffix[i]) return false;
    return host.size() == kSuffix.size() || host[host.size() - kSuffix.size() - 1] == '.';
}

}  // namespace

int ResolveHost(std::string_view host, std::uint32_t& address) {
    const std::string name(host);
    in_addr in{};
    if (inet_pton(AF_INET, name.c_str(), &in) == 1) {
        address = in.s_addr;
        return 0;
    }
    if (name.empty() || EndsWithInvalid(name)) return winsock::kHostNotFound;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (result != 0) return winsock::FromResolver(result);
    int error = winsock::kHostNotFound;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET) continue;
        address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        error = 0;
        break;
    }
    ::freeaddrinfo(found);
    return error;
}

struct TcpSocket::Impl {
    explicit Impl(UiLoop& l) : loop(l), socket(l.context()) {}
    UiLoop& loop;
    tcp::socket socket;
    std::uint64_t generation = 0;
    bool armed = false;
    int lastError = 0;
    TcpSocket* owner = nullptr;

    void Fail(int error) {
        lastError = error;
        winsock::SetLastError(error);
    }

    // Waits for the next readable moment; the peek then tells data from a close.
    void Arm(const std::shared_ptr<Impl>& self) {
        if (armed || !socket.is_open()) return;
        armed = true;
        socket.async_wait(tcp::socket::wait_read,
                          [weak = std::weak_ptr<Impl>(self), generation = generation](
                              const std::error_code& error) {
                              auto impl = weak.lock();
                              if (!impl || impl->generation != generation) return;
                              impl->armed = false;
                              if (error == asio::error::operation_aborted) return;
                              impl->Ready(error);
                          });
    }

    void Ready(const std::error_code& waitError) {
        // Copies: a callback may delete the socket that holds it.
        const auto onReceive = owner->onReceive;
        const auto onClose = owner->onClose;
        if (waitError) {
            if (onClose) onClose(Code(waitError));
            return;
        }
        std::uint8_t byte = 0;
        std::error_code error;
        const std::size_t n =
            socket.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, error);
        if (WouldBlock(error)) return;
        if (n > 0 && !error) {
            if (onReceive) onReceive(0);
            return;
        }
        if (error == asio::error::eof) error.clear();
        if (onClose) onClose(Code(error));
    }

    // Runs the loop until the flag is set, the wait is cancelled or the socket closed. 0 or
    // the error that ended it.
    int Wait(const std::shared_ptr<bool>& ready, const std::function<bool()>& cancel) {
        const std::uint64_t at = generation;
        bool cancelled = false;
        loop.RunUntil([&] {
            if (*ready || generation != at) return true;
            if (cancel && cancel()) cancelled = true;
            return cancelled;
        });
        if (generation != at) return winsock::kInterrupted;
        if (cancelled && !*ready) return winsock::kInterrupted;
        return 0;
    }
};

TcpSocket::TcpSocket(UiLoop& loop) : impl_(std::make_shared<Impl>(loop)) { impl_->owner = this; }

TcpSocket::~TcpSocket() { Close(); }

int TcpSocket::LastError() const { return impl_->lastError; }

bool TcpSocket::IsOpen() const { return impl_->socket.is_open(); }

void TcpSocket::SendAtOnce() {
    std::error_code error;
    impl_->socket.set_option(tcp::no_delay(true), error);
}

int TcpSocket::Connect(std::string_view host, std::uint16_t port) {
    std::uint32_t address = 0;
    if (const int error = ResolveHost(host, address)) {
        impl_->Fail(error);
        return error;
    }
    return ConnectAddress(address, port);
}

int TcpSocket::ConnectAddress(std::uint32_t address, std::uint16_t port) {
    // The loop runs while this waits: whatever it runs may close or delete this socket, so
    // only the shared state is touched afterwards.
    auto impl = impl_;
    const auto cancel = cancelWait;
    Close();
    std::error_code error;
    impl->socket.open(tcp::v4(), error);
    if (!error) impl->socket.non_blocking(true, error);
    if (error) {
        impl->Fail(Code(error));
        return impl->lastError;
    }
    const tcp::endpoint endpoint(asio::ip::address_v4(ntohl(address)), port);
    auto ready = std::make_shared<bool>(false);
    auto result = std::make_shared<std::error_code>();
    impl->socket.async_connect(endpoint, [ready, result](const std::error_code& e) {
        *result = e;
        *ready = true;
    });
    const std::uint64_t at = impl->generation;
    if (const int stopped = impl->Wait(ready, cancel)) {
        if (impl->generation == at) {
            ++impl->generation;
            std::error_code ignored;
            impl->socket.close(ignored);
        }
        impl->Fail(stopped);
        return stopped;
    }
    if (*result) {
        std::error_code ignored;
        impl->socket.close(ignored);
        impl->Fail(Code(*result));
        return impl->lastError;
    }
    impl->lastError = 0;
    impl->Arm(impl);
    return 0;
}

int TcpSocket::BeginConnect(std::string_view host, std::uint16_t port,
                            std::function<void(int error)> done) {
    std::uint32_t address = 0;
    if (const int error = ResolveHost(host, address)) {
        impl_->Fail(error);
        return error;
    }
    Close();
    auto& impl = impl_;
    std::error_code error;
    impl->socket.open(tcp::v4(), error);
    if (!error) impl->socket.non_blocking(true, error);
    if (error) {
        std::error_code ignored;
        impl->socket.close(ignored);
        impl->Fail(Code(error));
        return impl->lastError;
    }
    const tcp::endpoint endpoint(asio::ip::address_v4(ntohl(address)), port);
    impl->socket.async_connect(
        endpoint, [weak = std::weak_ptr<Impl>(impl), generation = impl->generation,
                   done = std::move(done)](const std::error_code& e) {
            auto impl = weak.lock();
            if (!impl || impl->generation != generation || e == asio::error::operation_aborted)
                return;
            if (e) {
                std::error_code ignored;
                impl->socket.close(ignored);
                impl->Fail(Code(e));
            } else {
                impl->lastError = 0;
                impl->Arm(impl);
            }
            const int result = impl->lastError;
            if (done) done(result);
        });
    return 0;
}

int TcpSocket::Send(const void* bytes, int length) {
    auto impl = impl_;
    const auto cancel = cancelWait;
    if (!impl->socket.is_open()) {
        impl->Fail(winsock::kNotConnected);
        return -1;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t sent = 0;
    const std::size_t total = length > 0 ? static_cast<std::size_t>(length) : 0;
    while (sent < total) {
        std::error_code error;
        const std::size_t n = impl->socket.send(asio::buffer(data + sent, total - sent),
                                                MSG_NOSIGNAL, error);
        if (!error) {
            sent += n;
            continue;
        }
        if (!WouldBlock(error)) {
            impl->Fail(Code(error));
            return -1;
        }
        auto ready = std::make_shared<bool>(false);
        impl->socket.async_wait(tcp::socket::wait_write,
                                [ready](const std::error_code&) { *ready = true; });
        if (const int stopped = impl->Wait(ready, cancel)) {
            impl->Fail(stopped);
            return -1;
        }
    }
    impl->lastError = 0;
    return static_cast<int>(sent);
}

int TcpSocket::Receive(void* buffer, int size, bool peek) {
    auto& impl = impl_;
    if (!impl->socket.is_open()) {
        impl->Fail(winsock::kNotConnected);
        return -1;
    }
    std::error_code error;
    const std::size_t n = impl->socket.receive(
        asio::buffer(buffer, size > 0 ? static_cast<std::size_t>(size) : 0),
        peek ? tcp::socket::message_peek : 0, error);
    impl->Arm(impl);
    if (error == asio::error::eof) return 0;
    if (WouldBlock(error)) {
        impl->Fail(winsock::kWouldBlock);
        return -1;
    }
    if (error) {
        impl->Fail(Code(error));
        return -1;
    }
    return static_cast<int>(n);
}

std::string TcpSocket::PeerAddress(std::uint16_t* port) const {
    std::error_code error;
    const auto endpoint = impl_->socket.remote_endpoint(error);
    if (port) *port = error ? 0 : endpoint.port();
    return error ? std::string() : endpoint.address().to_string();
}

void TcpSocket::Close() {
    ++impl_->generation;
    impl_->armed = false;
    std::error_code ignored;
    impl_->socket.close(ignored);
}

struct TcpListener::Impl {
    explicit Impl(UiLoop& l) : loop(l), acceptor(l.context()) {}
    UiLoop& loop;
    tcp::acceptor acceptor;
    std::uint64_t generation = 0;
    TcpListener* owner = nullptr;

    void Arm(const std::shared_ptr<Impl>& self) {
        if (!acceptor.is_open()) return;
        acceptor.async_wait(tcp::acceptor::wait_read,
                            [weak = std::weak_ptr<Impl>(self),
                             generation = generation](const std::error_code& error) {
                                auto impl = weak.lock();
                                if (!impl || impl->generation != generation || error) return;
                                if (const auto onAccept = impl->owner->onAccept) onAccept();
                                if (impl->generation == generation) impl->Arm(impl);
                            });
    }
};

TcpListener::TcpListener(UiLoop& loop) : impl_(std::make_shared<Impl>(loop)) {
    impl_->owner = this;
}

TcpListener::~TcpListener() { Close(); }

int TcpListener::Listen(std::uint16_t port, bool loopbackOnly, int backlog) {
    Close();
    std::error_code error;
    auto& acceptor = impl_->acceptor;
    const tcp::endpoint endpoint(
        loopbackOnly ? asio::ip::address(asio::ip::address_v4::loopback())
                     : asio::ip::address(asio::ip::address_v4::any()),
        port);
    acceptor.open(tcp::v4(), error);
    if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(backlog > 0 ? backlog : asio::socket_base::max_listen_connections, error);
    if (!error) acceptor.non_blocking(true, error);
    if (error) {
        std::error_code ignored;
        acceptor.close(ignored);
        return Code(error);
    }
    impl_->Arm(impl_);
    return 0;
}

std::uint16_t TcpListener::LocalPort() const {
    std::error_code error;
    const auto endpoint = impl_->acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

int TcpListener::Accept(TcpSocket& into) {
    if (into.IsOpen()) return 10056;
    std::error_code error;
    impl_->acceptor.accept(into.impl_->socket, error);
    if (WouldBlock(error)) return winsock::kWouldBlock;
    if (!error) into.impl_->socket.non_blocking(true, error);
    if (error) return Code(error);
    into.impl_->Arm(into.impl_);
    return 0;
}

void TcpListener::Close() {
    ++impl_->generation;
    std::error_code ignored;
    impl_->acceptor.close(ignored);
}

}  // namespace net
