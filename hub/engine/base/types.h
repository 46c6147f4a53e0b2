#pragma once
// The engine's small common types: bytes of records and length-prefixed texts.
#include <cstdint>

namespace orlen {

using Byte = std::uint8_t;

// Four-character record and resource types in reading order ('MerC' has M in its top byte).
constexpr std::uint32_t FourCC(const char (&s)[5]) {
    return (std::uint32_t(Byte(s[0])) << 24) | (std::uint32_t(Byte(s[1])) << 16) |
           (std::uint32_t(Byte(s[2])) << 8) | std::uint32_t(Byte(s[3]));
}

}  // namespace orlen
