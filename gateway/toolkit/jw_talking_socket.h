#pragma once
// The TCP socket through which the gateway programs talk: it writes IPC frames and raw bytes and
// reads frames and byte runs within a time-out, waiting on an event object bound to the socket's
// network events. Services wait on that event beside their own.
//
// A socket is used by one thread at a time: reads and writes change what its event is bound to.
#include <cstdint>
#include <memory>
#include <string>

#include "net/event_select.h"

namespace win32 {
class Event;
}

class JwTalkingSocket {
  public:
    // Read results.
    static constexpr int kReadDone = 3, kReadTimeout = 4, kReadError = 5;
    static constexpr long kDefaultMask = net::kFdRead | net::kFdClose;

    // No socket, no event object (one is made on first use).
    JwTalkingSocket();
    // Adopts an accepted socket. The event, when given, stays the caller's and must outlive the
    // socket's use of it; null means one is made on first use.
    JwTalkingSocket(int socket, win32::Event* event, long mask = kDefaultMask);
    // Keeps a dotted IPv4 address and a port for Open; does not connect.
    JwTalkingSocket(const std::string& address, std::uint16_t port, long mask = kDefaultMask);
    JwTalkingSocket(const std::string& address, const std::string& port, long mask = kDefaultMask);
    JwTalkingSocket(const JwTalkingSocket&) = delete;
    JwTalkingSocket& operator=(const JwTalkingSocket&) = delete;
    virtual ~JwTalkingSocket();

    // Closes an event object of its own, then the socket.
    virtual void Close();
    // Connects to the address and port kept (or given); false with the error in GetErrorCode.
    bool Open();
    bool Open(const std::string& address, std::uint16_t port);
    bool IsClosed() const { return socket_ < 0; }

    void vSetEventHandle(win32::Event* event);
    // The socket's event object, made (and owned) on first use with the socket's mask bound.
    win32::Event* hGetEventHandle();
    // Adopts a socket handle, closing the one held before.
    void vSetSocket(int socket);
    int sGetSockID() const { return socket_; }
    // At most 10 bytes; a longer string is cut.
    void vSetSynchString(const char* bytes, unsigned long length);

    // All bytes, or false: the peer closed (the socket is then closed), an error, or 100 s
    // without the socket taking more.
    bool bWrite(const char* data, unsigned long length);
    // One frame: the head, then the payload. A payload past 99999 bytes cannot be framed: false.
    bool bWriteIPC(const char* payload, unsigned long length);
    // One frame into the caller's buffer; a payload longer than `size` fails (5).
    int nReadIPC(char* buffer, unsigned long size, unsigned long& received, int timeout_seconds);
    // One frame into a buffer it allocates; the caller frees it with delete[]. The pointer is
    // null unless the result is 3.
    int nReadIPC(unsigned char** buffer, unsigned long* length, int timeout_seconds);
    // One receive (fill 0) or until `size` bytes (fill 1) within the time-out.
    int nReadNBytes(unsigned char* buffer, unsigned long size, unsigned long* received,
                    int timeout_seconds, int fill);

    std::string GetAddress() const { return address_; }
    std::uint16_t GetPort() const { return port_; }
    std::string GetName() const { return name_; }
    // The last Windows Sockets error number (0: none).
    int GetErrorCode() const { return error_; }

  private:
    void CloseOwnedEvent();
    void SelectOwnMask();

    int socket_ = -1;
    std::string address_;
    std::uint16_t port_ = 0;
    std::string name_;
    int error_ = 0;
    win32::Event* event_ = nullptr;
    std::unique_ptr<win32::Event> owned_event_;
    long mask_ = kDefaultMask;
    std::string sync_ = "FF";
};
