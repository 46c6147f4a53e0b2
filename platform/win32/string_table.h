#pragma once
// Numbered string resources of a module (library or program), registered by the module itself.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// Replaces the module's table.
void register_string_table(std::string_view module, std::map<unsigned, std::string> table);

// The string numbered id of the module; nothing when the module or the number is missing.
std::optional<std::string> load_string(std::string_view module, unsigned id);

}  // namespace win32
