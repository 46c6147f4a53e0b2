#pragma once
// A listening TCP socket on an IPv4 address whose waiting connections signal an event, so that
// a service waits for them beside its stop event and its timers.
#include <cstdint>
#include <string>

namespace win32 {
class Event;
}

class JwListeningSocket {
  public:
    JwListeningSocket() = default;
    JwListeningSocket(const JwListeningSocket&) = delete;
    JwListeningSocket& operator=(const JwListeningSocket&) = delete;
    ~JwListeningSocket();

    // A dotted address ("0.0.0.0" for every one) and a port (0: any free one); the address may
    // be reused at once after an earlier server ended. False with the error in GetErrorCode.
    bool Open(const std::string& address, std::uint16_t port, int backlog = 128);
    bool IsOpen() const { return socket_ >= 0; }
    std::uint16_t GetPort() const;
    // Waiting connections signal the event, which stays the caller's and must outlive the
    // binding (Close or destruction ends it).
    bool BindEvent(win32::Event& event);
    // A waiting connection's handle (the caller owns it) and its peer's dotted address; -1 when
    // none waits.
    int Accept(std::string* peer_address = nullptr);
    void Close();
    int sGetSockID() const { return socket_; }
    // The last Windows Sockets error number.
    int GetErrorCode() const { return error_; }

  private:
    int socket_ = -1;
    int error_ = 0;
    win32::Event* event_ = nullptr;
};
