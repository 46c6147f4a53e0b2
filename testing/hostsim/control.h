#pragma once
// Control characters of the host line and a readable spelling of raw line bytes.
#include <string>
#include <string_view>

namespace zov::hostsim {

inline constexpr char kNul = 0x00;
inline constexpr char kSoh = 0x01;
inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr char kEot = 0x04;
inline constexpr char kEnq = 0x05;
inline constexpr char kAck = 0x06;
inline constexpr char kBel = 0x07;
inline constexpr char kBs = 0x08;
inline constexpr char kLf = 0x0A;
inline constexpr char kVt = 0x0B;
inline constexpr char kFf = 0x0C;
inline constexpr char kCr = 0x0D;
inline constexpr char kDle = 0x10;
inline constexpr char kDc1 = 0x11;
inline constexpr char kNak = 0x15;
inline constexpr char kSyn = 0x16;
inline constexpr char kEtb = 0x17;
inline constexpr char kCan = 0x18;
inline constexpr char kSub = 0x1A;

// The bytes with codes 0 to 31 spelled as {NAME}, 128 to 255 as {XX} (upper-case hexadecimal),
// everything else as it is: "{STX}ABC{ETX}C".
std::string Describe(std::string_view bytes);

// A single control byte as a one-byte text, for the writers of steps and tests.
inline std::string Control(char c) { return std::string(1, c); }

}  // namespace zov::hostsim
