#pragma once
// The serial link to a processor: the port (9600 baud, 8N1, RTS on, DTR off, reads that never
// wait), the request frame, and the receiver of response frames. The receiver is fed whatever
// bytes the device's poll has read, so a slow or silent processor never holds the service thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "serial/port.h"

namespace fwd {

inline constexpr std::uint8_t kSTX = 0x02;
inline constexpr std::uint8_t kETX = 0x03;
inline constexpr std::uint8_t kACK = 0x06;
inline constexpr std::uint8_t kNAK = 0x15;
inline constexpr std::uint8_t kFS = 0x1C;

inline constexpr int kNoByte = -801;
inline constexpr std::size_t kMinResponseLength = 18;
inline constexpr std::size_t kMaxResponseLength = 251;
inline constexpr std::int64_t kFrameSilenceMs = 100;
inline constexpr std::size_t kPortQueueBytes = 4096;

// The code the link's two-digit field carries: manual authorizations and lookups go as 80.
int LinkTransactionCode(std::int32_t code);

// STX, the BCD length, the header with the code, FS, the body, ETX and the LRC.
std::string BuildFrame(std::int32_t code, std::string_view body);

// The port name of a posport's 0-based "ComPort".
std::string ComPortName(std::int32_t com_port);

class CComPort {
  public:
    // Opens the device the port name maps to and sets the link's line; false when it cannot.
    bool OpenAndConfigure(const std::string& port_name, std::size_t input_queue,
                          std::size_t output_queue);
    void ClosePort();
    bool IsOpen() const { return port_.is_open(); }
    // Write failures are not reported: a request lost on the way is resent on the ACK time-outs.
    bool Write(std::string_view bytes);
    bool WriteByte(std::uint8_t byte) { return Write(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
    // What has arrived, without waiting; empty when nothing has (or the port is closed).
    std::string ReadAvailable();
    int native_handle() const { return port_.native_handle(); }

  private:
    serial::Port port_;
};

// The states of a response frame being read: waiting for STX, the two length bytes, the header
// and body, the ETX, the LRC.
class FrameReceiver {
  public:
    enum class Outcome { None, Frame, BadLrc };

    // Takes one byte read at `now_ms`. On Frame, `frame()` holds the length bytes, the L bytes
    // and the ETX (the LRC after them is not part of it); Frame asks for an ACK, BadLrc for a NAK.
    Outcome Feed(std::uint8_t byte, std::int64_t now_ms);
    // Abandons a frame whose next byte has not come within the silence limit.
    void CheckSilence(std::int64_t now_ms);
    bool InFrame() const { return state_ != 0; }
    std::span<const std::uint8_t> frame() const { return {buffer_.data(), frame_length_}; }

  private:
    void Reset();

    int state_ = 0;
    std::size_t expected_ = 0;
    std::size_t count_ = 0;
    std::uint8_t lrc_ = 0;
    std::int64_t last_ms_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t frame_length_ = 0;
};

}  // namespace fwd
