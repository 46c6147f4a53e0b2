#pragma once
#include <cstdint>
#include <string_view>

namespace win32 {

// Available physical memory in bytes (MemAvailable of /proc/meminfo; 0 when unreadable).
std::uint64_t available_physical_memory();

// The MemAvailable line of a meminfo text, in bytes; 0 when absent.
std::uint64_t parse_meminfo_available(std::string_view meminfo);

}  // namespace win32
