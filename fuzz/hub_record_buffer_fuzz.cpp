// The record buffer over a byte stream cut at fuzzed places. Input: a byte n, n cut sizes (each
// a byte, 0 read as 1), then the stream; the cuts are used in turn. Every record taken must end
// with its end byte and fit the buffer, and nothing may be lost: the records, the dropped bytes
// and what is left add up to the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shared/record_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t cuts = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* cut = data + 1;
    const std::uint8_t* stream = data + 1 + cuts;
    const std::size_t length = size - 1 - cuts;

    // Small sizes as well, so that a fuzzed stream fills the buffer.
    orlen::CRecordBuffer buffer(cuts % 2 ? 16 : 2048, cuts % 2 ? 16 : 2048);
    std::size_t at = 0, taken = 0, next = 0;
    while (at < length) {
        auto area = buffer.Reserve();
        if (area.empty()) std::abort();
        std::size_t n = cuts ? std::max<std::size_t>(1, cut[next++ % cuts]) : length;
        n = std::min({n, area.size(), length - at});
        std::copy_n(stream + at, n, area.begin());
        buffer.Commit(n);
        at += n;
        for (auto record = buffer.Take(); !record.empty(); record = buffer.Take()) {
            if (record.back() != 0x1E || record.size() > buffer.Capacity()) std::abort();
            taken += record.size();
        }
    }
    if (taken + buffer.Dropped() + buffer.Remaining() != length) std::abort();
    return 0;
}
