#pragma once
// The line's frame: a 4-byte big-endian body length, then the body passed through the line's
// byte-chaining scrambler. The scrambler also keeps stored passwords; it is a format, no secret.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace fwd {

using Bytes = std::vector<std::uint8_t>;

// One pair for every program of the line and every stored password.
inline constexpr std::uint8_t kScrambleStart = 0x3C;
inline constexpr std::uint8_t kScrambleMask = 0xA5;

// The largest body the transaction port and the client library take, and the admin port's.
inline constexpr std::size_t kTransactionBodyLimit = 1000;
inline constexpr std::size_t kAdminBodyLimit = 10000;

// Each byte is XORed with the chain, which then becomes the scrambled byte XOR the mask; reverse
// undoes forward. An empty input gives an empty output.
Bytes TransformBuffer(std::span<const std::uint8_t> bytes, bool reverse);
inline Bytes ScrambleBuffer(std::span<const std::uint8_t> bytes) {
    return TransformBuffer(bytes, false);
}
inline Bytes UnscrambleBuffer(std::span<const std::uint8_t> bytes) {
    return TransformBuffer(bytes, true);
}

// The frame of one body, as it goes on the wire. Senders do not check the length.
Bytes BuildFrame(std::span<const std::uint8_t> body);

// Cuts frames out of one connection's byte stream, in whatever pieces the stream arrives: a
// length prefix split over reads, a body in many. It never waits for bytes; the caller feeds
// what a read gave and takes the bodies that are complete.
class FrameReader {
  public:
    explicit FrameReader(std::size_t body_limit = kTransactionBodyLimit) : limit_(body_limit) {}

    // Takes the bytes of one read. A length above the limit refuses the stream: the connection is
    // out of step from there on, so nothing more is taken and the owner closes it.
    void Feed(std::span<const std::uint8_t> bytes);

    // The oldest complete body, unscrambled (empty for a length of 0); none while none is whole.
    std::optional<Bytes> Take();
    std::size_t ready() const { return ready_.size(); }
    bool refused() const { return refused_; }
    // Some of a frame has come and not yet all of it.
    bool partial() const { return prefix_have_ > 0; }

  private:
    std::size_t limit_;
    bool refused_ = false;
    std::uint8_t prefix_[4] = {};
    std::size_t prefix_have_ = 0;
    std::size_t want_ = 0;  // body bytes still missing, once the prefix is whole
    Bytes body_;
    std::deque<Bytes> ready_;
};

}  // namespace fwd
