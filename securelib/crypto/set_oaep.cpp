#include "crypto/set_oaep.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/openssl_context.h"

namespace vkl::set_oaep {

namespace {

constexpr std::size_t kOverhead = 1 + kSaltBytes + kCheckBytes;

// XORs MGF1-SHA-1 of the seed over out.
bool Mask(const unsigned char* seed, std::size_t seedLength, unsigned char* out,
          std::size_t length) {
    std::vector<unsigned char> input(seed, seed + seedLength);
    input.resize(seedLength + 4);
    unsigned char digest[20];
    for (std::uint32_t counter = 0; length > 0; ++counter) {
        for (int i = 0; i < 4; ++i) {
            input[seedLength + i] = static_cast<unsigned char>(counter >> (24 - 8 * i));
        }
        if (!VKLSHA1(input.data(), input.size(), digest)) return false;
        const std::size_t take = length < 20 ? length : 20;
        for (std::size_t i = 0; i < take; ++i) out[i] ^= digest[i];
        out += take;
        length -= take;
    }
    return true;
}

}  // namespace

std::size_t Capacity(std::size_t blockBytes) {
    return blockBytes > kOverhead ? blockBytes - kOverhead : 0;
}

bool Encode(const unsigned char* data, std::size_t length, const unsigned char* salt,
            unsigned char* block, std::size_t blockBytes) {
    if (blockBytes <= kOverhead || length > Capacity(blockBytes)) return false;
    std::memset(block, 0, blockBytes);
    unsigned char* maskedSalt = block + 1;
    unsigned char* rest = maskedSalt + kSaltBytes;
    const std::size_t restLength = blockBytes - 1 - kSaltBytes;
    if (length > 0) std::memcpy(block + blockBytes - length, data, length);
    std::memcpy(maskedSalt, salt, kSaltBytes);
    return Mask(salt, kSaltBytes, rest, restLength) &&
           Mask(rest, restLength, maskedSalt, kSaltBytes);
}

bool Decode(const unsigned char* block, std::size_t blockBytes, unsigned char* data) {
    if (blockBytes <= kOverhead || block[0] != 0) return false;
    const std::size_t restLength = blockBytes - 1 - kSaltBytes;
    unsigned char salt[kSaltBytes];
    std::memcpy(salt, block + 1, kSaltBytes);
    const unsigned char* maskedRest = block + 1 + kSaltBytes;
    std::vector<unsigned char> rest(maskedRest, maskedRest + restLength);
    if (!Mask(maskedRest, restLength, salt, kSaltBytes) ||
        !Mask(salt, kSaltBytes, rest.data(), restLength)) {
        return false;
    }
    for (std::size_t i = 0; i < kCheckBytes; ++i) {
        if (rest[i] != 0) return false;
    }
    std::memcpy(data, rest.data() + kCheckBytes, restLength - kCheckBytes);
    return true;
}

}  // namespace vkl::set_oaep
