#include "memory.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace win32 {

std::uint64_t parse_meminfo_available(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    auto pos = meminfo.find(key);
    if (pos == std::string_view::npos) return 0;
    pos = meminfo.find_first_not_of(" \t", pos + key.size());
    if (pos == std::string_view::npos) return 0;
    std::uint64_t kib = 0;
    auto [end, ec] = std::from_chars(meminfo.data() + pos, meminfo.data() + meminfo.size(), kib);
    if (ec != std::errc()) return 0;
    return kib * 1024;
}

std::uint64_t available_physical_memory() {
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    return parse_meminfo_available(text.str());
}

}  // namespace win32
