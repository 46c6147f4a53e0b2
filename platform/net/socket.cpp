#include "socket.h"

#include <netdb.h>

#include <asio.hpp>
#include <cstdlib>
#include <string>

#include "loop.h"

namespace net {
namespace {

using asio::ip::tcp;

// Asio's own category compares with no std::errc; callers get the system's codes.
std::error_code Sys(const std::error_code& error) {
    return error ? std::error_code(error.value(), std::system_category()) : error;
}

// A wait's callback runs only while its socket is still the one it waited on: Close bumps the
// generation, so a wait that completed just before it is dropped too.
template <typename Impl>
auto Guarded(const std::shared_ptr<Impl>& impl, ReadyCallback callback) {
    return [weak = std::weak_ptr<Impl>(impl), generation = impl->generation,
            callback = std::move(callback)](const std::error_code& error) {
        auto self = weak.lock();
        if (!self || self->generation != generation || error == asio::error::operation_aborted)
            return;
        callback(Sys(error));
    };
}

bool WouldBlock(const std::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

}  // namespace

struct Acceptor::Impl {
    explicit Impl(Loop& l) : loop(l), acceptor(l.context()) {}
    Loop& loop;
    tcp::acceptor acceptor;
    std::uint64_t generation = 0;
};

struct Stream::Impl {
    explicit Impl(Loop& l) : loop(l), socket(l.context()) {}
    Loop& loop;
    tcp::socket socket;
    std::uint64_t generation = 0;
};

Acceptor::Acceptor(Loop& loop) : impl_(std::make_shared<Impl>(loop)) {}
Acceptor::~Acceptor() { Close(); }

std::error_code Acceptor::Listen(std::string_view port_or_service, int backlog) {
    std::error_code error;
    const std::string name(port_or_service);
    char* end = nullptr;
    unsigned long port = std::strtoul(name.c_str(), &end, 10);
    if (name.empty() || *end != 0 || port > 65535) {
        const servent* service = ::getservbyname(name.c_str(), "tcp");
        if (!service) return std::make_error_code(std::errc::invalid_argument);
        port = ntohs(static_cast<std::uint16_t>(service->s_port));
    }
    auto& acceptor = impl_->acceptor;
    acceptor.open(tcp::v4(), error);
    if (error) return error;
    acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor.bind({tcp::v4(), static_cast<std::uint16_t>(port)}, error);
    if (!error) acceptor.listen(backlog, error);
    if (!error) acceptor.non_blocking(true, error);
    if (error) {
        std::error_code ignored;
        acceptor.close(ignored);
    }
    return Sys(error);
}

bool Acceptor::IsOpen() const { return impl_->acceptor.is_open(); }

std::uint16_t Acceptor::LocalPort() const {
    std::error_code error;
    auto endpoint = impl_->acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

void Acceptor::WaitPending(ReadyCallback callback) {
    impl_->acceptor.async_wait(tcp::acceptor::wait_read, Guarded(impl_, std::move(callback)));
}

std::error_code Acceptor::Accept(Stream& into) {
    std::error_code error;
    if (into.IsOpen()) return std::make_error_code(std::errc::already_connected);
    impl_->acceptor.accept(into.impl_->socket, error);
    if (WouldBlock(error)) return std::make_error_code(std::errc::operation_would_block);
    if (!error) into.impl_->socket.non_blocking(true, error);
    return Sys(error);
}

void Acceptor::Close() {
    ++impl_->generation;
    std::error_code ignored;
    impl_->acceptor.close(ignored);
}

Stream::Stream(Loop& loop) : impl_(std::make_shared<Impl>(loop)) {}
Stream::~Stream() { Close(); }

bool Stream::IsOpen() const { return impl_->socket.is_open(); }

void Stream::Connect(std::string_view host, std::uint16_t port, ReadyCallback callback) {
    std::error_code error;
    tcp::resolver resolver(impl_->loop.context());
    auto endpoints = resolver.resolve(tcp::v4(), std::string(host), std::to_string(port), error);
    if (error || endpoints.empty()) {
        auto done = Guarded(impl_, std::move(callback));
        if (!error) error = std::make_error_code(std::errc::host_unreachable);
        impl_->loop.Post([done, error] { done(error); });
        return;
    }
    auto done = Guarded(impl_, std::move(callback));
    impl_->socket.async_connect(*endpoints.begin(), [impl = impl_, done](const std::error_code& e) {
        std::error_code ignored;
        if (!e) impl->socket.non_blocking(true, ignored);
        done(e);
    });
}

void Stream::WaitReadable(ReadyCallback callback) {
    impl_->socket.async_wait(tcp::socket::wait_read, Guarded(impl_, std::move(callback)));
}

void Stream::WaitWritable(ReadyCallback callback) {
    impl_->socket.async_wait(tcp::socket::wait_write, Guarded(impl_, std::move(callback)));
}

Stream::Result Stream::ReadSome(std::span<std::uint8_t> into) {
    Result result;
    result.bytes = impl_->socket.read_some(asio::buffer(into.data(), into.size()), result.error);
    if (result.error == asio::error::eof) result.error.clear();
    if (WouldBlock(result.error)) {
        result.error.clear();
        result.wouldBlock = true;
    }
    result.error = Sys(result.error);
    return result;
}

Stream::Result Stream::WriteSome(std::span<const std::uint8_t> bytes) {
    Result result;
    result.bytes = impl_->socket.write_some(asio::buffer(bytes.data(), bytes.size()), result.error);
    if (WouldBlock(result.error)) {
        result.error.clear();
        result.wouldBlock = true;
    }
    result.error = Sys(result.error);
    return result;
}

std::error_code Stream::PeerAddress(std::string& dotted, std::uint16_t* port) const {
    std::error_code error;
    auto endpoint = impl_->socket.remote_endpoint(error);
    dotted = error ? std::string() : endpoint.address().to_string();
    if (port) *port = error ? 0 : endpoint.port();
    return Sys(error);
}

void Stream::ShutdownSend() {
    std::error_code ignored;
    impl_->socket.shutdown(tcp::socket::shutdown_send, ignored);
}

void Stream::Close() {
    ++impl_->generation;
    std::error_code ignored;
    impl_->socket.close(ignored);
}

}  // namespace net
