#pragma once
#include <cstdint>

namespace win32 {

// The calling thread's last-error value (0 on a fresh thread).
std::uint32_t last_error();
void set_last_error(std::uint32_t value);

}  // namespace win32
