// A peer's byte stream as the frame socket reads it, in both of its forms: into the caller's
// buffer (the first byte picks the buffer size, the second the chunk size) and into a buffer of
// its own (up to 20000 bytes in the first receive, the rest in fill mode). Both must agree on the
// frame, take no byte past it, and never give a payload longer than allowed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "jw_ipc_frame.h"

namespace {

struct Outcome {
    jw::IpcFrameReader::Status status;
    std::vector<std::uint8_t> payload;
    std::size_t taken;
};

Outcome Read(std::span<const std::uint8_t> stream, unsigned long limit, std::size_t chunk) {
    jw::IpcFrameReader reader("FF", limit);
    std::size_t at = 0;
    while (reader.status() == jw::IpcFrameReader::kMore && at < stream.size()) {
        const std::size_t n = std::min({chunk, reader.Wanted(), stream.size() - at});
        const std::size_t taken = reader.Feed(stream.data() + at, n);
        if (taken != n) std::abort();
        at += taken;
    }
    if (reader.payload().size() > limit) std::abort();
    return {reader.status(), reader.payload(), at};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned long buffer_size = static_cast<unsigned long>(data[0]) * 4;
    const std::size_t chunk = data[1] % 32 + 1;
    const std::span<const std::uint8_t> stream(data + 2, size - 2);

    const Outcome caller = Read(stream, buffer_size, chunk);
    if (caller.status == jw::IpcFrameReader::kDone && caller.taken != 7 + caller.payload.size())
        std::abort();

    // The allocating form: one large first receive, then byte by byte.
    jw::IpcFrameReader own("FF", jw::kMaxPayload);
    const std::size_t first = std::min<std::size_t>(stream.size(), 20000);
    const std::size_t taken = own.Feed(stream.data(), first);
    std::size_t at = taken;
    while (own.status() == jw::IpcFrameReader::kMore && at < stream.size())
        at += own.Feed(stream.data() + at, 1);
    const Outcome whole = Read(stream, jw::kMaxPayload, stream.size() + 1);
    if (own.status() != whole.status || own.payload() != whole.payload) std::abort();
    // A frame that fits the caller's buffer reads the same both ways.
    if (caller.status == jw::IpcFrameReader::kDone && caller.payload != whole.payload) std::abort();
    return 0;
}
