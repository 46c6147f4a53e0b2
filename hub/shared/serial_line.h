#pragma once
// The serial line under the engine's host connection: the line operations of `CSerialPort` on
// the OrlenIO library. The connection class that carries a line (in the engine) owns the
// `SerialConfig` and the open flag and gives the line what it needs of the engine through
// SerialLineOwner; this class never reaches into the engine.
#include <cstdint>
#include <functional>
#include <memory>

#include "shared/orlen_io.h"
#include "shared/serial_config.h"

namespace orlen {

// What a line configuration word (bits 0-9 baud code, 10-11 data bits, 12-13 parity, 14-15 stop
// bits) makes of `config`: known baud codes set the index, data and stop bits replace when not
// zero, parity always.
void FoldLineWord(SerialConfig& config, std::uint16_t word);

struct LineSpeed {
    std::int32_t baud;
    char parity;  // 'O', 'E' or 'N'
    int data_bits;
    int stop_bits;
};
// The settings `config` stands for; false for a baud index without a speed here (index 6, and
// anything outside 0-7).
bool LineSpeedOf(const SerialConfig& config, LineSpeed& speed);

// The line's block check for the engine's packets: the library's CRC-16 (start 0) with its two
// bytes swapped. The first argument is not read.
std::uint16_t CalcBlockCRC16(const void* spare, const void* data, int len);

// What the line needs from the connection that carries it.
class SerialLineOwner {
  public:
    virtual ~SerialLineOwner() = default;
    // The connection's open flag.
    virtual bool IsMarkedOpen() const = 0;
    // The connection's own open: restamps the call time and sets the open flag.
    virtual void OpenConnection() = 0;
    virtual void MarkClosed() = 0;
    // The connection's wait (ticks of 1/60 s), while the line is dropped.
    virtual void LineWait(int ticks) = 0;
    // A port that did not open or take its settings (status negative): the client's alert or
    // the hub's log lines.
    virtual void ReportPortError(std::int32_t status) = 0;
    // Bytes for the communications diagnostics log (when it is open): received, and sent
    // (shown as "0" characters when `mask`).
    virtual void LogReceived(const std::uint8_t* data, int len) = 0;
    virtual void LogSent(const std::uint8_t* data, int len, bool mask) = 0;
};

class SerialLine {
  public:
    // `config` and `owner` outlive the line.
    SerialLine(SerialConfig& config, SerialLineOwner& owner) : config_(config), owner_(owner) {}
    ~SerialLine() { Close(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the configured port and applies the configuration; the port object, or null when
    // the connection is open already or the port failed (reported through the owner).
    OrlenPort* Open();
    void Close();
    // 20 ms of the platform clock.
    void Idle();
    // Waits until the transmit queue is empty, at most the queued bytes' time at the line's
    // speed and two seconds more; false (the queue discarded) when that passed.
    bool WaitSendDone();
    // Folds the word into the configuration and applies it to the open port; true when the port
    // took it.
    bool SetLineParameters(std::uint16_t word);
    // Reads what arrives before `timeout` ticks pass or `keep_waiting` (optional) answers false;
    // returns at once with the first bytes that come. 0 with *len bytes read (0 after a
    // time-out); 1 without a port or with the line in error (*len untouched).
    int Read(std::uint8_t* data, int* len, int timeout, const std::function<bool()>& keep_waiting);
    // Writes the bytes once the line has sent what it held; a failed write clears the port's
    // error state and is otherwise silent.
    void Write(const std::uint8_t* data, int len, bool mask);
    void LowerControlLine();
    void RaiseControlLine();
    // Control line off for one second (60 ticks), then on again.
    void DropLine();
    int IsOpen() const { return port_ != nullptr; }
    void SetConfig(const SerialConfig& config) { config_ = config; }
    void SetPortNumber(int port) { config_.port = static_cast<std::int16_t>(port); }
    OrlenPort* handle() const { return port_.get(); }

  private:
    bool Apply();

    SerialConfig& config_;
    SerialLineOwner& owner_;
    std::unique_ptr<OrlenPort> port_;
};

}  // namespace orlen
