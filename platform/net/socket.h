#pragma once
// TCP sockets on a Loop, in non-blocking mode: the owner asks to be told when a socket is
// readable or writable and then reads or writes what it can, as a readiness loop does. Every
// call is made on the loop's thread; a callback never runs after Close or destruction of its
// socket. Errors are the system's (errno) codes; would-block is never one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace net {

class Loop;
class Stream;

// Called once per wait; error is set when the socket reported one.
using ReadyCallback = std::function<void(std::error_code error)>;

// A listening socket on any local IPv4 address.
class Acceptor {
  public:
    explicit Acceptor(Loop& loop);
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;
    ~Acceptor();

    // A decimal port (0: any free port) or a TCP service name. The address may be reused at once
    // after a previous server ended.
    std::error_code Listen(std::string_view port_or_service, int backlog);
    bool IsOpen() const;
    std::uint16_t LocalPort() const;
    // Calls back once when a connection waits to be accepted.
    void WaitPending(ReadyCallback callback);
    // Accepts a waiting connection into a closed stream. would-block when none waits.
    std::error_code Accept(Stream& into);
    void Close();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// A connected socket.
class Stream {
  public:
    explicit Stream(Loop& loop);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();

    bool IsOpen() const;
    // Connects to an IPv4 address or host name; calls back once when the connection is made or
    // refused (connection_refused).
    void Connect(std::string_view host, std::uint16_t port, ReadyCallback callback);

    void WaitReadable(ReadyCallback callback);
    void WaitWritable(ReadyCallback callback);
    // What one non-blocking call moved: bytes (0 with no error: the peer closed, on a read), or
    // would_block set in `wouldBlock`.
    struct Result {
        std::size_t bytes = 0;
        std::error_code error;
        bool wouldBlock = false;
    };
    Result ReadSome(std::span<std::uint8_t> into);
    Result WriteSome(std::span<const std::uint8_t> bytes);

    // The peer's IPv4 address, dotted; empty when unknown.
    std::error_code PeerAddress(std::string& dotted, std::uint16_t* port = nullptr) const;
    void ShutdownSend();
    // Stops every wait (none calls back) and closes.
    void Close();

  private:
    friend class Acceptor;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace net
