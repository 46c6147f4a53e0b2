#pragma once
// The setup program's string table (data/setup_strings.txt) and printf-style formatting of its
// texts.
#include <cstdarg>
#include <optional>
#include <string>

namespace setup {

// The text numbered id; nothing when the table has none.
std::optional<std::string> FindString(unsigned id);
// The text numbered id, empty when missing.
std::string LoadString(unsigned id);

// printf-style formatting into a text of at most 1024 characters.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, std::va_list arguments);
// The same with the format loaded from the string table; false (and out left alone) when the
// string does not exist. The format is the table's own, never outside input.
bool FormatResource(std::string& out, unsigned id, ...);

}  // namespace setup
