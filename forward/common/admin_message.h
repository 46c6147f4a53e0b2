#pragma once
// The admin port's message layer, shared by the server and the administrator's programs: a
// blocking TCP socket that carries the line's frames (4-byte big-endian length, scrambled body,
// at most 10000 bytes), and a message with a fixed 1024-byte send buffer. Replies are a
// big-endian status, the results, and one closing 0 byte.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/frame.h"

struct sockaddr_in;

namespace win32 {
class Event;
}

namespace fwd {

inline constexpr int kDefaultAdminPort = 28882;
inline constexpr std::size_t kAdminSendBufferSize = 1024;

// Statuses of the admin protocol.
enum AdminStatus : std::int32_t {
    kAdminSuccess = 0,
    kAdminReceiveFailed = 1,
    kAdminSendFailed = 2,
    kAdminBadHello = 3,
    kAdminBadVersion = 4,
    kAdminBadLogonType = 5,
    kAdminBadKind = 6,
    kAdminBadField = 7,
    kAdminNoStore = 8,
    kAdminBadStore = 9,
    kAdminNoPosport = 10,
    kAdminBadPosport = 11,
    kAdminNoDataSources = 12,
    kAdminBufferFull = 13,
    kAdminLogonRefused = 14,
    kAdminNoPrivilege = 15,
    kAdminNoGroup = 17,
    kAdminBadGroup = 18,
    kAdminNotAdministrator = 19,
};

// Socket start-up for the thread. Nothing needs starting here; kept so that both sides of the
// protocol pair each start with a clean-up.
class CWinsockInit {
  public:
    int Startup() { return 0; }
    int Cleanup() { return 0; }
    int LastError() const { return error_; }

  private:
    int error_ = 0;
};

// A blocking TCP socket. The destructor does not close it: whoever owns the connection does.
// Shutdown may be called from any thread and ends every blocking call on the socket there.
class CStreamSocket {
  public:
    CStreamSocket() = default;
    CStreamSocket(const CStreamSocket&) = delete;
    CStreamSocket& operator=(const CStreamSocket&) = delete;

    // With a port number or TCP service name: bound to every local address and listening
    // (backlog 5; "0" any free port); without one a plain socket. The handle, or -1 keeping the
    // error.
    int Create(const char* port_or_service = nullptr);
    // A port of 0 or less: -1.
    int CreateOnPort(int port);
    // Waits for a connection and gives it to `into`, which holds no socket: 0 or the error.
    int Accept(CStreamSocket& into);
    // The administrator's side, IPv4 only: the handle, or -1. A host or service that does not
    // resolve gives -1 before any attempt; a refused connection is tried again after waits that
    // double from 1 ms on the platform clock, until the cancel event is set (or, without one,
    // the timeout or half a minute has passed).
    int Connect(const std::string& host, int port);
    int Connect(const std::string& host, const std::string& service);
    int Connect(const sockaddr_in& address);
    // Blocking calls then wait beside the event and end, failed, once it is set; the event must
    // outlive the calls. Null: plain blocking calls.
    void SetCancel(win32::Event* cancel) { cancel_ = cancel; }
    // How long one frame's receive may wait on the platform clock; -1 without limit.
    void SetTimeout(std::int64_t ms) { timeout_ms_ = ms; }
    void Close();
    void Shutdown();
    // Takes a connected socket the caller made (one end of a socket pair, say).
    void Attach(int fd) { fd_ = fd; }

    // Every byte of one frame: 0, or -1 on failure.
    int SendFrame(std::span<const std::uint8_t> body);
    // The next frame's body, unscrambled; none when the connection failed, closed, or announced
    // more than the admin body limit.
    std::optional<Bytes> ReceiveFrame();

    int handle() const { return fd_; }
    int LastError() const { return error_; }
    std::uint16_t LocalPort() const;
    std::string PeerAddress() const;

  private:
    bool ReadExactly(std::uint8_t* into, std::size_t n, std::int64_t deadline);
    // Until the handle is ready for `events`: false when cancelled or past the deadline (-1 none).
    bool WaitReady(short events, std::int64_t deadline);
    bool Cancelled() const;
    // 0, or the errno of the attempt; -1 when cancelled.
    int ConnectOnce(const sockaddr_in& address);

    std::atomic<int> fd_{-1};
    // Close and Shutdown never meet, so a shutdown never reaches a handle the system reused.
    std::mutex handle_mutex_;
    int error_ = 0;
    bool listening_ = false;
    win32::Event* cancel_ = nullptr;
    std::int64_t timeout_ms_ = -1;
};

// Reads a received body within its bounds: every read past the end fails and moves nothing.
class AdminBodyReader {
  public:
    explicit AdminBodyReader(std::span<const std::uint8_t> body, std::size_t at = 0)
        : body_(body), at_(at) {}
    std::optional<std::int32_t> Int();
    std::optional<std::uint8_t> Byte();
    // The characters up to their NUL, which must lie inside the body.
    std::optional<std::string> String();
    std::size_t position() const { return at_; }
    bool AtEnd() const { return at_ >= body_.size(); }

  private:
    std::span<const std::uint8_t> body_;
    std::size_t at_;
};

// One side of an admin connection. The message owns the connection pointer's closing: destroying
// it closes the socket, but the socket object itself belongs to whoever accepted it.
class CAdminMessage {
  public:
    explicit CAdminMessage(CStreamSocket* connection = nullptr) : connection_(connection) {}
    CAdminMessage(const CAdminMessage&) = delete;
    CAdminMessage& operator=(const CAdminMessage&) = delete;
    virtual ~CAdminMessage();
    virtual void Close();
    CStreamSocket* SetConnection(CStreamSocket* connection) { return connection_ = connection; }

    // The words an administrator sees for the numbers the server sends; out-of-range values
    // give the "Unknown" rows.
    static void GetErrorText(std::int32_t code, std::string& text);
    static void GetStateText(std::int32_t state, std::string& text);
    static void GetPipeText(std::int32_t kind, std::string& text);
    static void GetModeText(std::int32_t mode, std::string& text);

    // Append in network byte order: 0, or 13 when the item does not fit.
    int PutInt(std::int32_t value);
    int PutByte(std::uint8_t value);
    // The characters and a NUL; 13 when both do not fit.
    int PutString(std::string_view text);
    // Appends the closing 0 byte when it still fits and sends the buffer as one frame: 0, or 2.
    int Send();
    // The next frame into the received body: 0, or 1 after closing the connection.
    int Receive();
    void Clear();

    std::span<const std::uint8_t> Received() const { return received_; }
    std::span<const std::uint8_t> Buffered() const { return {buffer_, length_}; }
    static std::optional<std::int32_t> GetInt(std::span<const std::uint8_t> body, std::size_t at) {
        return AdminBodyReader(body, at).Int();
    }

  protected:
    CStreamSocket* connection_;

  private:
    int Put(const void* bytes, std::size_t n);

    Bytes received_;
    std::uint8_t buffer_[kAdminSendBufferSize] = {};
    std::size_t length_ = 0;
};

// A hello body: version, logon type, user name and password, each text with its NUL.
Bytes BuildAdminHello(std::int32_t version, std::uint8_t logon_type, std::string_view user,
                      std::string_view password);

}  // namespace fwd
