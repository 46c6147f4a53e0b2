#pragma once
// Check values of the host line's frames, computed over bytes taken as unsigned values.
#include <cstdint>
#include <string_view>

namespace zov::hostsim {

// Exclusive OR of all bytes: the longitudinal check character of an STX ... ETX block.
std::uint8_t Lrc(std::string_view bytes);

// CRC-16/XMODEM: polynomial 0x1021, initial 0, not reflected, no final XOR ("123456789": 0x31C3).
std::uint16_t Crc16Xmodem(std::string_view bytes);

// CRC-16/ARC: reflected polynomial 0xA001, initial 0, no final XOR ("123456789": 0xBB3D).
std::uint16_t Crc16Arc(std::string_view bytes);

// CRC-16/UMTS: polynomial 0x8005, initial 0, not reflected, no final XOR ("123456789": 0xFEE8).
std::uint16_t Crc16Umts(std::string_view bytes);

// Low 8 bits of the sum of the bytes: the check of a checksum-mode transfer block.
std::uint8_t Checksum8(std::string_view bytes);

}  // namespace zov::hostsim
