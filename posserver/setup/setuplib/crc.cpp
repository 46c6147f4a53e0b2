#include "crc.h"

#include <array>

namespace setup {

namespace {

const std::array<std::uint32_t, 256>& Table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

void CXCrc32::Update(const void* data, std::size_t size) {
    const auto& table = Table();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t value = m_value;
    for (std::size_t i = 0; i < size; ++i)
        value = table[(bytes[i] ^ value) & 0xFF] ^ ((value >> 6) & 0x00FFFFFFu);
    m_value = value;
}

std::uint32_t CXCrc32::Of(const void* data, std::size_t size) {
    CXCrc32 crc;
    crc.Update(data, size);
    return crc.Value();
}

}  // namespace setup
