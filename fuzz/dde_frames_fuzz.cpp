// The frames of a DDE conversation as the server reads them from another program's socket: cut
// from the stream and decoded, each decoded frame encoded again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dde/frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dde::frames::Reader reader;
    // In two reads, as a socket may deliver them.
    const std::size_t half = size / 2;
    reader.Feed(reinterpret_cast<const char*>(data), half);
    for (int read = 0; read < 2; ++read) {
        while (auto body = reader.Next()) {
            const auto frame = dde::frames::Decode(*body);
            if (!frame) continue;
            dde::frames::Reader again;
            const std::string bytes = dde::frames::Encode(*frame);
            again.Feed(bytes.data(), bytes.size());
            const auto back = again.Next();
            if (!back || !dde::frames::Decode(*back)) std::abort();
        }
        if (read == 0) reader.Feed(reinterpret_cast<const char*>(data) + half, size - half);
    }
    return 0;
}
