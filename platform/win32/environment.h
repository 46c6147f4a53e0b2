#pragma once
// Environment references in text, as Windows expands them: %NAME% becomes the variable's value
// (names compare without regard to case); a name that is not set, and a lone %, stay as written.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// None when the expansion would not fit `max_chars` characters with its terminator.
std::optional<std::string> expand_environment_strings(std::string_view text,
                                                      std::size_t max_chars = 1024);

}  // namespace win32
