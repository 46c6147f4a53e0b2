// The hub line's packet gathering over a reply stream cut at fuzzed places. Input: a byte for the
// packet capacity, a byte n, n cut sizes (0 read as 1), then the stream. Every packet ends at its
// first end byte or fills the capacity, and the packets and what is left are the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shared/packet_gather.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t capacity = std::size_t(data[0] % 64) + 1;
    const std::size_t cuts = std::min<std::size_t>(data[1], size - 2);
    const std::uint8_t* cut = data + 2;
    const std::uint8_t* stream = cut + cuts;
    const std::size_t length = size - 2 - cuts;

    orlen::CPacketGatherer gatherer;
    std::string out;
    std::vector<std::uint8_t> packet(capacity);
    std::size_t at = 0, next = 0;
    while (at < length) {
        std::size_t n = cuts ? std::max<std::size_t>(1, cut[next++ % cuts]) : length;
        n = std::min(n, length - at);
        gatherer.Add(stream + at, n);
        at += n;
        while (const std::size_t got = gatherer.Take(packet.data(), capacity)) {
            const auto end = std::find(packet.begin(), packet.begin() + std::ptrdiff_t(got), 0x1E);
            const bool ended = end == packet.begin() + std::ptrdiff_t(got) - 1;
            const bool full = end == packet.begin() + std::ptrdiff_t(got) && got == capacity;
            if (!ended && !full) std::abort();
            out.append(reinterpret_cast<const char*>(packet.data()), got);
        }
    }
    if (out.size() + gatherer.Pending() != length ||
        out != std::string(reinterpret_cast<const char*>(stream), out.size()))
        std::abort();
    return 0;
}
