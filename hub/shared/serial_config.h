#pragma once
// The line configuration of a serial line: the engine's connections and communications records
// hold it, the serial line applies it.
#include <cstdint>

namespace orlen {

// Six words that describe a serial line, as the communications record stores them.
struct SerialConfig {
    std::int16_t flag = 1;
    std::int16_t port = 1;
    std::int16_t baudIndex = 2;      // 0..7 into 300, 300, 1200, 2400, 4800, 9600, 14400, 19200
    std::int16_t dataBits = 0x0400;  // 0x0C00 8, 0x0400 7, 0x0800 6, else 5
    std::int16_t stopBits = 0x4000;  // 0x8000 or 0xC000 two, else one
    std::int16_t parity = 0x3000;    // 0x1000 odd, 0x3000 even, else none
};
static_assert(sizeof(SerialConfig) == 12);

}  // namespace orlen
