#pragma once
// Sockets in the manner of the framework's asynchronous ones, on a UiLoop: calls that wait
// (Connect, Send) keep the loop running until they are done; what arrives and the peer's close
// are told through callbacks on the loop's thread. Errors are Windows Sockets numbers (winsock.h
// here), which the programs show and log as they stand.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace net {

class UiLoop;

class TcpSocket {
  public:
    explicit TcpSocket(UiLoop& loop);
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    // Closes; no callback runs after this.
    virtual ~TcpSocket();

    // A dotted IPv4 address or a host name; 0 when connected, else the error (10061 refused,
    // 11001 host not found, ...). The loop runs while the connection is made.
    int Connect(std::string_view host, std::uint16_t port);
    // An IPv4 address in network byte order.
    int ConnectAddress(std::uint32_t address, std::uint16_t port);
    // Starts a connect without waiting: 0 when it started, and `done` is told its result (0 or
    // the error) later on the loop's thread; otherwise the error at once and no call. A Close or
    // another connect first means no call at all.
    int BeginConnect(std::string_view host, std::uint16_t port,
                     std::function<void(int error)> done);

    // Writes all of it, running the loop while the peer is slow to take it: the length, or -1
    // with LastError.
    int Send(const void* bytes, int length);
    // What is there now: bytes (peek leaves them), 0 when the peer closed, -1 with LastError
    // (10035 when nothing waits).
    int Receive(void* buffer, int size, bool peek = false);
    int LastError() const;
    // Asked while Connect or Send waits: true ends the wait with 10004 (the call was cancelled).
    std::function<bool()> cancelWait;

    bool IsOpen() const;
    // Once connected: what is sent goes out at once, not gathered with what follows (for small
    // requests that wait for their answers).
    void SendAtOnce();
    // The peer's address (dotted) and port; empty while not connected.
    std::string PeerAddress(std::uint16_t* port = nullptr) const;
    void Close();

    // Told on the loop's thread once bytes wait; told again after the next Receive finds more.
    std::function<void(int error)> onReceive;
    // The peer closed (error 0) or the connection broke (the error); the socket stays open
    // until Close.
    std::function<void(int error)> onClose;

  private:
    friend class TcpListener;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The IPv4 address (network byte order) of a dotted address or host name: 0 or the error (11001
// when the name is unknown). Names under "invalid" never resolve and are not looked up.
int ResolveHost(std::string_view host, std::uint32_t& address);

// A listening socket on 127.0.0.1 or any local address.
class TcpListener {
  public:
    explicit TcpListener(UiLoop& loop);
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    ~TcpListener();

    // Port 0: any free one; a backlog of 0 takes the system's largest. 0 or the error.
    int Listen(std::uint16_t port, bool loopbackOnly = true, int backlog = 0);
    std::uint16_t LocalPort() const;
    // Told on the loop's thread while connections wait.
    std::function<void()> onAccept;
    // A waiting connection into a closed socket; 0 or the error (10035 when none waits).
    int Accept(TcpSocket& into);
    void Close();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace net
