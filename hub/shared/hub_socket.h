#pragma once
// The socket base of the hub line's TCP links to a hub: a connection to a copied hub address
// with the record buffer that cuts the stream into records. Every live socket has an id that is
// never given again; calls and notifications on a socket that is gone do nothing, so a pointer
// or id that outlives its socket is harmless (FromId answers null).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hub_address.h"
#include "net/tcp_socket.h"
#include "record_buffer.h"

namespace orlen {

// What the sockets ask of the program that carries them: the client shows socket errors, the
// hub logs them.
class HubSocketHost {
  public:
    virtual ~HubSocketHost() = default;
    // TCP port of the hub.
    virtual std::uint16_t HubPort() { return 54321; }
    virtual void ReportSocketError(int /*error*/) {}
    // True once the user gave up a wait (the progress window's Cancel): a connection that is
    // still being made then fails.
    virtual bool WaitCancelled() { return false; }
    // This station's name as it logs on; a hub line hands it to the script.
    virtual std::string LineStationName() const { return {}; }
};
// The process's host (a do-nothing one when none was set); not owned.
HubSocketHost& GetHubSocketHost();
void SetHubSocketHost(HubSocketHost* host);

class CHubSocket {
  public:
    using Id = std::uint64_t;  // 0 is never a socket

    // Copies the address; the socket is not connected yet. The loop outlives the socket.
    explicit CHubSocket(const HubAddress& address, net::UiLoop& loop);
    explicit CHubSocket(const HubAddress& address);  // on net::UiLoop::Main()
    CHubSocket(const CHubSocket&) = delete;
    CHubSocket& operator=(const CHubSocket&) = delete;
    virtual ~CHubSocket();

    Id GetId() const { return id_; }
    static CHubSocket* FromId(Id id);
    static bool IsLive(const CHubSocket* socket);

    // Connects to the copied address at the host's hub port, the loop running meanwhile. A
    // refused connection is not reported; any other error is (ReportSocketError). False then.
    bool Connect();
    // Receives what waits into the record buffer (made on first use); a receive error drops it.
    void FillBuffer();
    // Copies the next complete record (cut to capacity); 0 when none has ended yet. The buffer
    // is deleted once a take leaves it empty.
    std::size_t NextRecord(std::uint8_t* destination, std::size_t capacity);
    // The framework's operations: an error is reported and gives -1.
    int Send(const void* text, int length, int flags = 0);
    int Receive(void* buffer, int size, int flags = 0);
    void Close();

    const HubAddress& Address() const { return address_; }
    bool IsConnected() const;

  protected:
    // Notifications on the loop's thread, only while the socket is live.
    virtual void OnReceive(int /*error*/) {}
    virtual void OnClose(int /*error*/) {}

  private:
    void Wire();

    Id id_;
    HubAddress address_;
    net::TcpSocket socket_;
    std::unique_ptr<CRecordBuffer> buffer_;
};

}  // namespace orlen
