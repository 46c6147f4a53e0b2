#pragma once
// A stream cut into packets that end in 0x1E, however the reads fall: bytes gather until the end
// byte arrives or the caller's buffer is full, and what follows a packet waits for the next one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orlen {

class CPacketGatherer {
  public:
    static constexpr std::uint8_t kEnd = 0x1E;

    void Add(const std::uint8_t* bytes, std::size_t n) { pending_.insert(pending_.end(), bytes, bytes + n); }
    // A packet of at most `capacity` bytes into `out`: through the first end byte, or `capacity`
    // bytes when that many gathered without one. 0 while the packet is not complete.
    std::size_t Take(std::uint8_t* out, std::size_t capacity);
    std::size_t Pending() const { return pending_.size(); }
    void Clear() { pending_.clear(); }

  private:
    std::vector<std::uint8_t> pending_;
};

}  // namespace orlen
