#include "last_error.h"

namespace win32 {
namespace {
thread_local std::uint32_t t_last_error = 0;
}

std::uint32_t last_error() { return t_last_error; }
void set_last_error(std::uint32_t value) { t_last_error = value; }

}  // namespace win32
