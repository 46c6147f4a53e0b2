#pragma once
// The host programs' serial line: a host connection whose line operations are hub/shared's
// serial line on the OrlenIO library. A host's line factory makes one; no engine layer includes
// this header, so the engine itself never needs a port.
#include <cstdint>

#include "line/connection.h"
#include "shared/serial_line.h"

namespace orlen {

class CSerialPort : public CConnection, private SerialLineOwner {
  public:
    // The default line: first port, 1200 baud, 7 data bits, one stop bit, even parity.
    CSerialPort();
    // Closes the port.
    ~CSerialPort() override;

    // Opens the configured port and applies the line configuration; false when the connection
    // is open already or the port failed (the client shows the port alert unless the primary
    // agency or the station's services record turn it off; the hub writes it to its log).
    bool Open() override;
    void Close() override;
    void Idle() override;
    void WaitSendDone() override;
    bool SetLineParameters(const SerialConfig& from, SerialConfig& to, std::uint16_t word) override;
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
             const KeepWaiting& keepWaiting) override;
    void Write(const std::uint8_t* data, std::int32_t length, int flag, bool maskInLog) override;
    void LineSignalOff() override;
    void LineSignalOn() override;
    void DropLine() override;
    bool IsOpen() const override;

    void SetConfig(const SerialConfig& config) { line_.SetConfig(config); }
    void SetPortNumber(int port) { line_.SetPortNumber(port); }
    // The port object while the line is open, else null.
    OrlenPort* LineHandle() const { return line_.handle(); }

  private:
    bool IsMarkedOpen() const override { return open_; }
    void OpenConnection() override { CConnection::Open(); }
    void MarkClosed() override { CConnection::Close(); }
    void LineWait(int ticks) override { CConnection::WaitTicks(ticks, {}); }
    void ReportPortError(std::int32_t status) override;
    void LogReceived(const std::uint8_t* data, int len) override;
    void LogSent(const std::uint8_t* data, int len, bool mask) override;

    SerialLine line_;
};

}  // namespace orlen
