#pragma once
// The IPC frame of the gateway family, apart from any socket: the sync string ("FF" unless both
// ends agree on another, at most 10 bytes), the payload length as exactly five decimal digits,
// then the payload. No terminator, no checksum.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jw {

inline constexpr std::size_t kMaxSyncLength = 10;
inline constexpr unsigned long kMaxPayload = 99999;

// The sync string and the five digits; empty when the payload cannot be framed.
std::string FrameHead(std::string_view sync, unsigned long payload_length);

// Cuts one frame out of bytes fed in any chunks. Feed takes at most Wanted() bytes at a time (a
// socket reads no further than the frame), so bytes past the frame's end stay with the caller.
class IpcFrameReader {
  public:
    enum Status { kMore, kDone, kFailed };

    // A payload longer than `limit` fails the frame.
    IpcFrameReader(std::string_view sync, unsigned long limit);

    // Bytes still missing in the current part of the frame (head, then payload); 0 once done or
    // failed.
    std::size_t Wanted() const;
    // Takes up to Wanted() of the bytes; returns how many it took.
    std::size_t Feed(const std::uint8_t* bytes, std::size_t count);
    Status status() const { return status_; }
    // The announced payload length, once the head has been read.
    unsigned long length() const { return length_; }
    bool head_read() const { return in_payload_ || status_ == kFailed; }
    const std::vector<std::uint8_t>& payload() const { return payload_; }
    std::vector<std::uint8_t> TakePayload() { return std::move(payload_); }

  private:
    void HeadComplete();

    std::string sync_;
    unsigned long limit_;
    std::string head_;
    unsigned long length_ = 0;
    bool in_payload_ = false;
    std::vector<std::uint8_t> payload_;
    Status status_ = kMore;
};

}  // namespace jw
