#pragma once
// Profile files (".ini"): sections of "key=value" lines. Each read opens the file anew, so a file
// another program rewrote is seen at once. Section and key names compare without regard to case;
// lines may end in LF or CR LF; a missing file reads as one without sections.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The Windows directory, where a profile file named without a folder lies: $ZOV_WINDOWS_DIR, else
// $XDG_CONFIG_HOME/zov-windows (~/.config/zov-windows).
std::string windows_directory();

// The file a profile name stands for: a bare name in the Windows directory, any other name
// through map_file_name.
std::string profile_file_path(std::string_view file);

// The value of the section's key (the first line of that key; spaces around it and one pair of
// matching quotes taken off), or the default when the section or the key is missing; cut to fit a
// buffer of `size` bytes with its terminating zero, as a caller's buffer would hold it.
std::string get_private_profile_string(std::string_view section, std::string_view key,
                                       std::string_view default_value, std::size_t size,
                                       std::string_view file);

// The names of the section's keys, in the order of the file, each followed by a zero byte; what
// does not fit a buffer of `size` bytes is cut, the last name too, as the buffer would hold it
// (the list's own final zero not counted). A missing section gives the default, cut likewise.
std::string get_private_profile_keys(std::string_view section, std::string_view default_value,
                                     std::size_t size, std::string_view file);

// The names of the file's sections, in the order of the file, each once and followed by a zero
// byte. A list that does not fit a buffer of `size` bytes is cut to size - 2 bytes, as the
// system's reader reports it.
std::string get_private_profile_section_names(std::size_t size, std::string_view file);

// The value as a decimal number (an optional sign and the digits it starts with; 0 when it starts
// with none), or the default when the key is missing.
int get_private_profile_int(std::string_view section, std::string_view key, int default_value,
                            std::string_view file);

// The names of a zero-separated list as get_private_profile_keys gives it.
std::vector<std::string> split_zero_separated(std::string_view list);

// Sets the section's key (its first line of that key; a missing key is added at the end of its
// section, a missing section at the end of the file), rewriting the file durably with the given
// permission bits. False when the file cannot be written.
bool write_private_profile_string(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view file,
                                  unsigned mode = 0644);

// The same readers over the bytes of a file already in hand (`text`).
namespace profile_text {
std::string get_string(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view default_value, std::size_t size);
std::string get_keys(std::string_view text, std::string_view section,
                     std::string_view default_value, std::size_t size);
int get_int(std::string_view text, std::string_view section, std::string_view key,
            int default_value);
// The text with the section's key set as write_private_profile_string sets it.
std::string set_string(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view value);
std::string get_section_names(std::string_view text, std::size_t size);
}  // namespace profile_text

}  // namespace win32
