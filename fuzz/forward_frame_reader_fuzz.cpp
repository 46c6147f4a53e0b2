// A transaction port's byte stream, cut anywhere: the first byte picks the piece size, the rest is
// the stream. Whole, byte by byte and in pieces, the reader must give the same bodies, none
// longer than its limit, and refuse at the same point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/frame.h"

namespace {

struct Outcome {
    std::vector<fwd::Bytes> bodies;
    bool refused = false;
    bool operator==(const Outcome&) const = default;
};

Outcome Read(std::span<const std::uint8_t> stream, std::size_t piece) {
    fwd::FrameReader reader;
    Outcome out;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
        while (auto body = reader.Take()) {
            if (body->size() > fwd::kTransactionBodyLimit) std::abort();
            out.bodies.push_back(std::move(*body));
        }
    }
    out.refused = reader.refused();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 64 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    const Outcome whole = Read(stream, stream.size() + 1);
    if (!(Read(stream, 1) == whole) || !(Read(stream, piece) == whole)) std::abort();
    // Each body framed again reads back as itself.
    fwd::Bytes again;
    for (const auto& body : whole.bodies) {
        const fwd::Bytes frame = fwd::BuildFrame(body);
        again.insert(again.end(), frame.begin(), frame.end());
    }
    if (!(Read(again, piece).bodies == whole.bodies)) std::abort();
    return 0;
}
