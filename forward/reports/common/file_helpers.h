#pragma once
// Small file and text helpers of the report program and the database utility.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace fwd {

// The running program's folder, without a trailing "/".
std::string GetProgramDirectory();

// 1 when the path is a folder the process may enter, else 0.
int DirectoryExists(const std::string& path);

// Creates each missing folder of the path from its start: 0, or -1 at the first that cannot be
// made (those made before it stay).
int CreateDirectoryPath(const std::string& path);

// The text with every `character` written twice (O'Hara, ' gives O''Hara).
std::string DoubleCharacter(std::string_view text, char character);

// Reads a sectioned "key=value" text file (sections "[name]", names compared exactly, nothing
// trimmed). With a key, the buffer gets its value from the first match in the first section of
// that name; with a null key, the section's key names, each ended by a NUL and the list by one
// more. Lines are read 99 bytes at a time. 0 when something was found; -1 when nothing was
// (the default in the buffer); -10 when the file cannot be opened (the default too). The buffer
// is always NUL-terminated within its size.
int ReadProfileText(std::string_view section, const char* key, std::string_view default_text,
                    std::span<char> buffer, const std::string& path);
// The same on the file's bytes.
int ReadProfileTextFromBytes(std::string_view section, const char* key,
                             std::string_view default_text, std::span<char> buffer,
                             std::string_view bytes);

}  // namespace fwd
