#pragma once
// The archives' running checksum: a table of the reflected polynomial 0xEDB88320, but each step
// shifts the value by 6 bits, not 8, with no complement before or after. Archives carry checksums
// made this way, so it must not be "fixed" into the standard CRC-32.
#include <cstddef>
#include <cstdint>

namespace setup {

class CXCrc32 {
  public:
    void Reset() { m_value = 0; }
    void Update(const void* data, std::size_t size);
    std::uint32_t Value() const { return m_value; }

    static std::uint32_t Of(const void* data, std::size_t size);

  private:
    std::uint32_t m_value = 0;
};

}  // namespace setup
