#include "shared/packet_gather.h"

#include <algorithm>
#include <cstring>

namespace orlen {

std::size_t CPacketGatherer::Take(std::uint8_t* out, std::size_t capacity) {
    if (capacity == 0 || pending_.empty()) return 0;
    const std::size_t look = std::min(capacity, pending_.size());
    const auto end = std::find(pending_.begin(), pending_.begin() + std::ptrdiff_t(look), kEnd);
    std::size_t n = 0;
    if (end != pending_.begin() + std::ptrdiff_t(look)) n = std::size_t(end - pending_.begin()) + 1;
    else if (pending_.size() >= capacity) n = capacity;
    else return 0;
    std::memcpy(out, pending_.data(), n);
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(n));
    return n;
}

}  // namespace orlen
