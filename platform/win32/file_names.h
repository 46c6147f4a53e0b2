#pragma once
// The one mapping from file names written for Windows to names on this system. Everything that
// opens a file named by a program, a request or a data file goes through it.
#include <string>
#include <string_view>

namespace win32 {

// Backslashes become slashes and a drive letter ("C:") is dropped. When the name does not exist
// as written, each part of it is matched against the directory's entries without regard to case,
// as Windows does; parts that match nothing stay as written (a file about to be created).
std::string map_file_name(std::string_view name);

// The name with backslashes as slashes and without its drive letter: the name map_file_name
// gives wherever a file of that name is there.
std::string plain_file_name(std::string_view name);

// map_file_name, with whether the mapped name is there as stat(2) sees it (a link is followed).
// Where the name exists as written, the look-up that maps it answers this too.
std::string map_file_name(std::string_view name, bool& found);

}  // namespace win32
