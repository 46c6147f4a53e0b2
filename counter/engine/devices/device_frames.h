#pragma once
// The bytes of the customer device: the frame a command goes out in, the replies it sends back,
// and the signature packets of a capture.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Every device type but 4: 0x05, (data length + 3) modulo 256, the data, and the exclusive-or
// of all of those. Type 4 takes the data as it is.
Str DeviceFrame(const Str& data, std::int32_t deviceType);

// A complete framed reply (byte 2 and 3 the length, low byte first, the last byte the check):
// true when its check byte is the exclusive-or of bytes 2 to length - 1.
bool DeviceReplyCheckOk(const Str& reply);

// Collects one signature packet (byte 2 the length L, L - 1 bytes and a check byte).
class SignaturePacket {
  public:
    enum class Step { kMore, kGood, kBad };
    Step Take(char c);
    // The status byte (0x80 more packets follow, 0x00 last packet, else an error code) and the
    // payload (bytes 6 to L - 1) of the packet just completed.
    std::int32_t status() const {
        return bytes_.size() >= 4 ? static_cast<unsigned char>(bytes_[3]) : -1;
    }
    Str payload() const { return bytes_.size() > 5 ? bytes_.substr(5) : Str(); }
    void Clear() {
        bytes_.clear();
        expected_ = -1;
    }

  private:
    Str bytes_;
    std::int32_t expected_ = -1;
};

}  // namespace zov
