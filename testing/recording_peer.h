#pragma once
// A transaction-port peer on loopback for tests of clients: it takes one request frame on each
// connection, keeps its body, and answers as the test set it: with bytes in the pieces given
// (a reply frame, a cut one, anything), or not at all while the connection stays open. Requests
// are served one after another on the peer's own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "common/frame.h"

namespace testing_support {

class RecordingPeer {
  public:
    using Bytes = std::vector<std::uint8_t>;

    RecordingPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 64);
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (::pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { Serve(); });
    }
    RecordingPeer(const RecordingPeer&) = delete;
    RecordingPeer& operator=(const RecordingPeer&) = delete;
    ~RecordingPeer() {
        if (::write(stop_[1], "x", 1) != 1) {
        }
        thread_.join();
        for (int fd : {listen_, stop_[0], stop_[1]}) ::close(fd);
    }

    int port() const { return port_; }

    // Each connection gets these bytes, piece by piece, and is closed.
    void AnswerWith(std::vector<Bytes> pieces) {
        std::lock_guard lock(mutex_);
        pieces_ = std::move(pieces);
        silent_ = false;
    }
    // A reply frame of this body (still to be scrambled), in one piece.
    void AnswerBody(const Bytes& body) { AnswerWith({fwd::BuildFrame(body)}); }
    // Requests are taken and never answered; the connection stays open.
    void StaySilent() {
        std::lock_guard lock(mutex_);
        silent_ = true;
    }

    // The bodies received, unscrambled, in order.
    std::vector<Bytes> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Connections() {
        std::lock_guard lock(mutex_);
        return connections_;
    }
    // Waits (on real I/O, with a generous bound) until a request has come.
    bool WaitForRequest(std::size_t count = 1) {
        std::unique_lock lock(mutex_);
        return seen_.wait_for(lock, std::chrono::seconds(10),
                              [&] { return requests_.size() >= count; });
    }

  private:
    bool Stopped(int fd, short events) {
        pollfd p[2] = {{fd, events, 0}, {stop_[0], POLLIN, 0}};
        ::poll(p, 2, -1);
        return p[1].revents != 0;
    }

    void Serve() {
        for (;;) {
            if (Stopped(listen_, POLLIN)) return;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            {
                std::lock_guard lock(mutex_);
                ++connections_;
            }
            fwd::FrameReader reader;
            std::uint8_t buffer[2048];
            std::optional<Bytes> body;
            while (!body && !reader.refused()) {
                if (Stopped(fd, POLLIN)) {
                    ::close(fd);
                    return;
                }
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                reader.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
                body = reader.Take();
            }
            std::vector<Bytes> pieces;
            bool silent;
            {
                std::lock_guard lock(mutex_);
                if (body) requests_.push_back(*body);
                pieces = pieces_;
                silent = silent_;
            }
            seen_.notify_all();
            if (silent) {
                // Held open until the peer stops.
                Stopped(-1, 0);
                ::close(fd);
                return;
            }
            for (const auto& piece : pieces)
                if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
            ::close(fd);
        }
    }

    int listen_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable seen_;
    std::vector<Bytes> pieces_;
    bool silent_ = false;
    std::vector<Bytes> requests_;
    int connections_ = 0;
};

// A loopback port that refuses connections: bound and closed again, so nothing listens there.
inline int RefusingPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
