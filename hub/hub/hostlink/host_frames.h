#pragma once
// The frames of TCP/IP processor hosts, apart from the socket: either three ASCII digits L, the
// byte 0xFF and one further byte, then L - 2 data bytes; or data ended by 0xFF 0xFF, where a
// frame of at most 8 bytes (its end included) is noise and skipped. Bytes go in as they arrive;
// whole host messages come out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shared/record_buffer.h"

namespace orlen {

inline constexpr std::size_t kHostFrameBufferSize = 4096;

class CHostFrames {
  public:
    enum Result { kNone, kMessage, kLengthError };

    // `terminated`: the agency's framing flag.
    explicit CHostFrames(bool terminated);

    void Append(const std::uint8_t* data, std::size_t length);
    // The next whole message: the data of a length-prefixed frame, a terminated frame with its
    // end. kLengthError: the head is no length (its fourth byte not 0xFF, or L not three digits
    // of at least 2); the bytes stay until Reset.
    Result Next(std::string& message);
    void Reset();
    // Bytes held that make no whole message yet.
    std::size_t Pending() const;
    bool Terminated() const { return records_ != nullptr; }

  private:
    std::string frames_;  // length-prefixed bytes
    std::unique_ptr<CRecordBuffer> records_;
};

// The frame size (L + 3) of a length-prefixed head: 0 while fewer than 5 bytes are there, -1 for
// a head that is no length.
int LengthFrameSize(const std::uint8_t* data, std::size_t length);

}  // namespace orlen
