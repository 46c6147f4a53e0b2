#pragma once
// The server's sockets on the transaction port: each owns one TCP socket on the server's loop,
// queues frames out and in, and tells its owner what happened by posting a notification (code,
// parameter) with the owner's message id. A notification still queued when its socket is
// destroyed is dropped, so an owner that deletes its socket hears nothing more from it. Every
// call is made on the loop's thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/frame.h"

namespace net {
class Loop;
class Acceptor;
class Stream;
}  // namespace net

namespace fwd {

// Message ids the server's windows use for socket and connection notifications.
inline constexpr unsigned kSocketMessage = 0x0401;      // WM_USER+1
inline constexpr unsigned kConnectionMessage = 0x0402;  // WM_USER+2

// Notification codes.
inline constexpr std::uintptr_t kFrameSent = 1, kFrameSendFailed = 2, kFrameReceived = 3,
                                kFrameReceiveFailed = 4, kConnectionPending = 5,
                                kConnectionMade = 6, kConnectionClosed = 7, kConnectionRefused = 8;

// The listen queue a socket window has unless its owner asks for another.
inline constexpr int kListenBacklog = 5;

// Result codes: success, no memory, a socket call failed (its error kept), and a call that does
// not fit the socket's state.
inline constexpr int kSocketOk = 0, kSocketNoMemory = 1, kSocketFailed = 2, kSocketWrongState = 3;

// The owner's message procedure: message id, code, parameter (for codes 1 and 2 the frame's
// identity; for 3 the number of bodies waiting; else 0).
using SocketOwner = std::function<void(unsigned message, std::uintptr_t code, std::intptr_t param)>;

// Holds the socket layer's start-up for a program. Nothing needs starting on this system; the
// holder keeps its requested version and a last error for callers that report them.
class CWinsock {
  public:
    explicit CWinsock(std::uint32_t version) : version_(version) {}
    int Startup() { return 0; }
    int Cleanup() { return 0; }
    std::uint32_t version() const { return version_; }
    int last_error() const { return last_error_; }

  private:
    std::uint32_t version_;
    int last_error_ = 0;
};

class CSocketWnd {
  public:
    // The loop must outlive the socket window; the owner is called on the loop's thread.
    CSocketWnd(net::Loop& loop, SocketOwner owner, unsigned owner_message);
    CSocketWnd(const CSocketWnd&) = delete;
    CSocketWnd& operator=(const CSocketWnd&) = delete;
    // Closes what is still open; owners call Close first when they want its code-2 reports.
    ~CSocketWnd();

    void Reset(bool clear_error);
    // A listening socket on a decimal port or a TCP service name, with room for `backlog`
    // connections not yet taken.
    int Create(std::string_view port_or_service, int backlog = kListenBacklog);
    int CreateOnPort(int port, int backlog = kListenBacklog);
    // Takes a waiting connection into the target, which must be closed; it posts code 6 to the
    // target's owner and starts reading. Listening is resumed whether or not one was taken. When
    // none was waiting the call fails with last_error() EWOULDBLOCK; code 5 comes once for
    // each arrival, not for each connection still waiting, so an owner takes them all.
    int Accept(CSocketWnd& target);
    // A client connection: posts code 6 once it is made, 8 when refused, 4 on another error.
    int Connect(std::string_view host, std::uint16_t port);

    // Queues one frame of the body; sending goes on from the loop. The frame's identity is
    // returned through `identity` when given.
    int SendFrame(std::span<const std::uint8_t> body, std::intptr_t* identity = nullptr);
    // The oldest received body, unscrambled; an empty frame gives an empty body. None when
    // nothing waits.
    std::optional<Bytes> ReceiveFrame();
    // A frame has begun to arrive and is not whole yet.
    bool ReceivingFrame() const { return reader_.partial(); }
    // 0, or 3 when not open. Every unsent frame is reported with code 2.
    int Close();

    int GetPeerName(std::string& address, std::uint16_t& port);
    int GetPeerAddress(std::string& dotted);

    bool IsOpen() const;
    bool IsListening() const { return listening_; }
    std::uint16_t LocalPort() const;
    int last_error() const { return last_error_; }

  private:
    struct Outgoing {
        std::intptr_t identity;
        Bytes frame;
    };
    void Notify(std::uintptr_t code, std::intptr_t param);
    void WaitPending();
    void WaitRead();
    void ReadFrame();
    void PostWrite();
    void WriteQueued();

    net::Loop& loop_;
    SocketOwner owner_;
    unsigned owner_message_;
    std::unique_ptr<net::Acceptor> acceptor_;
    std::unique_ptr<net::Stream> stream_;
    int last_error_ = 0;
    bool listening_ = false;
    bool connecting_ = false;
    std::deque<Outgoing> send_queue_;
    std::size_t sent_ = 0;  // of the head frame
    bool write_waiting_ = false;
    bool pending_waiting_ = false;
    FrameReader reader_;
    std::intptr_t next_identity_ = 1;
    std::shared_ptr<bool> alive_;  // a posted notification finds its socket gone through it
};

}  // namespace fwd
