#pragma once
// A blocking TCP client on loopback for tests of servers: it sends raw bytes in whatever pieces
// the test chooses and reads with a generous bound, so that a test waits on real I/O, never on a
// timed sleep.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace testing_support {

class LoopbackClient {
  public:
    static constexpr int kBoundMs = 10000;

    explicit LoopbackClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;
    ~LoopbackClient() { Close(); }

    bool connected() const { return fd_ >= 0; }
    bool Send(std::span<const std::uint8_t> bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Exactly `count` bytes; none when the peer closes first or the bound passes.
    std::optional<std::vector<std::uint8_t>> Receive(std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        std::size_t done = 0;
        while (done < count) {
            if (!Readable()) return std::nullopt;
            const ssize_t n = ::recv(fd_, bytes.data() + done, count - done, 0);
            if (n <= 0) return std::nullopt;
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }
    // One frame's body, still scrambled; none on close or time-out.
    std::optional<std::vector<std::uint8_t>> ReceiveFrameBody() {
        auto prefix = Receive(4);
        if (!prefix) return std::nullopt;
        const std::size_t n = (std::size_t{(*prefix)[0]} << 24) | ((*prefix)[1] << 16) |
                              ((*prefix)[2] << 8) | (*prefix)[3];
        return Receive(n);
    }
    // True when the peer closed the connection (after any bytes still unread are skipped).
    bool SeesClose() {
        std::uint8_t buffer[4096];
        for (;;) {
            if (!Readable()) return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
        }
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    bool Readable() {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, kBoundMs) == 1;
    }
    int fd_ = -1;
};

}  // namespace testing_support
