#pragma once
// A TCP/IP agency's permanent link to its processor host: a line connection whose line is a TCP
// socket on the UI loop. Host messages arrive as socket notifications, are cut by the agency's
// framing and handed to `onHostMessage`. Each agency keeps a primary and a secondary link; a
// link that cannot be opened is tried again 30 seconds later through the hub queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/types.h"
#include "hostlink/host_frames.h"
#include "line/connection.h"

namespace net {
class TcpSocket;
class UiLoop;
}  // namespace net

namespace orlen {

class CAgency;

// The hub queue item that starts an agency's links again (value1: the agency number), and the
// one that restarts them all after a framing error or a host's close.
inline constexpr std::int32_t kQueueStartAgency = 104;
inline constexpr std::int32_t kQueueRestartAgencies = 105;
inline constexpr std::uint32_t kAgencyRetryTicks = 1800;
// Longest wait for a connect, in ticks (10 s).
inline constexpr std::uint32_t kConnectTicks = 600;

class CTcpHostConnection : public CConnection {
  public:
    CTcpHostConnection(CAgency* agency, net::UiLoop& loop);
    ~CTcpHostConnection() override;

    bool Open() override;
    void Close() override {}
    // Closes the socket for good (the links stay up between scripts, so Close does not).
    void Stop();
    void Write(const std::uint8_t* data, std::int32_t length, int flag, bool maskInLog) override;
    bool IsOpen() const override { return true; }
    bool Connected() const { return connected_; }

    // Both length-prefixed texts; the port is decimal.
    void SetHost(const Byte* address, const Byte* port);
    void SetHostAddress(const std::string& address, int port);
    const std::string& HostAddress() const { return address_; }
    int Port() const { return port_; }

    // One whole host message on the UI thread (tests and the receive script's runner).
    std::function<void(const std::string& message)> onHostMessage;

  private:
    void OnReceive(int error);
    void OnClose(int error);
    void LogLink(const char* what) const;

    CAgency* agency_;
    net::UiLoop& loop_;
    std::unique_ptr<net::TcpSocket> socket_;
    CHostFrames frames_;
    bool connected_ = false;
    std::string address_;
    int port_ = 0;
};

// The primary link first; the secondary only once the primary stands. Nothing for the hub's
// stand-alone agency.
void StartAgencyConnections(CAgency* agency, net::UiLoop& loop);
void StopAgencyConnections(CAgency* agency);
void StartAllTcpAgencies(net::UiLoop& loop);
void StopAllTcpAgencies();

}  // namespace orlen
