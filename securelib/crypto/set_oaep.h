#pragma once
// The SET OAEP block that RSA encrypts (OpenSSL has no such padding; RSA and SHA-1 stay
// OpenSSL's, only the layout is ours): 00, a 16-byte salt masked by MGF1-SHA-1 of the masked
// rest, then eight zero check bytes followed by the data, masked by MGF1-SHA-1 of the salt.
// Data shorter than the block's capacity is placed behind zero bytes, so it comes back with
// them: the payloads of the protocol always fill the block.
#include <cstddef>

namespace vkl::set_oaep {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kCheckBytes = 8;

// Data bytes a block of blockBytes holds (0 when none fit).
std::size_t Capacity(std::size_t blockBytes);

// Writes the blockBytes-long block; false when the data do not fit or SHA-1 fails.
bool Encode(const unsigned char* data, std::size_t length, const unsigned char* salt,
            unsigned char* block, std::size_t blockBytes);

// Recovers the Capacity(blockBytes) data bytes into data; false for a non-zero leading or
// check byte.
bool Decode(const unsigned char* block, std::size_t blockBytes, unsigned char* data);

}  // namespace vkl::set_oaep
