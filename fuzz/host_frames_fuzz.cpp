// Bytes from a TCP/IP processor host, in pieces whose sizes the input's first byte gives, cut
// into host messages by both framings, as the notifications and a synchronous read take them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostlink/host_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 64;
    ++data;
    --size;
    for (bool terminated : {false, true}) {
        orlen::CHostFrames frames(terminated);
        std::string message;
        for (std::size_t at = 0; at < size; at += step) {
            frames.Append(data + at, std::min(step, size - at));
            for (auto r = frames.Next(message); r != orlen::CHostFrames::kNone;
                 r = frames.Next(message)) {
                if (r == orlen::CHostFrames::kLengthError) {
                    frames.Reset();
                    break;
                }
                if (!terminated && message.size() + 5 > 1002) __builtin_trap();
            }
        }
    }
    orlen::LengthFrameSize(data, size);
    return 0;
}
