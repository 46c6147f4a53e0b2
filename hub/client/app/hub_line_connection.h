#pragma once
// The engine's line for a workstation that works through a hub: a TCP stream to the hub in place
// of a serial port. An authorization or a settlement makes one for the operation and lets the
// agency's script run over it.
#include <cstdint>
#include <string>

#include "line/connection.h"
#include "net/tcp_socket.h"
#include "shared/hub_address.h"
#include "shared/packet_gather.h"

namespace net {
class UiLoop;
}

namespace orlen {

class HubSocketHost;

class CHubLineConnection : public CConnection {
  public:
    // The address is copied; the host gives the port and shows socket errors.
    CHubLineConnection(const HubAddress& address, HubSocketHost& host, net::UiLoop& loop);
    ~CHubLineConnection() override;

    bool Open() override;
    void Close() override;
    void Idle() override {}
    void WaitSendDone() override {}
    bool SetLineParameters(const SerialConfig&, SerialConfig&, std::uint16_t) override { return true; }
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
             const KeepWaiting& keepWaiting) override;
    void Write(const std::uint8_t* data, std::int32_t length, int flag, bool maskInLog) override;
    void LineSignalOff() override {}
    void LineSignalOn() override {}
    void DropLine() override {}
    bool IsOpen() const override { return true; }
    // One packet: the bytes through the first 0x1E (or as many as fit), gathered over as many
    // reads as it takes; later bytes wait for the next call. False when the session is cancelled
    // or its deadline passes first, or the line fails.
    bool ReceivePacket(std::uint8_t* buffer, std::int32_t size) override;

  private:
    void Report(int error);

    HubAddress address_;
    HubSocketHost& host_;
    net::UiLoop& loop_;
    net::TcpSocket socket_;
    bool woken_ = false;
    bool peerClosed_ = false;
    CPacketGatherer gathered_;
};

}  // namespace orlen
