#pragma once
// Request and answer files pass between the engine that answers them and the programs that put
// the requests (a station, a web control), which may run as different users of one group. They
// can hold card data: a file is read and write for its owner and the group (0660), the request
// directory read, write and search for them (0770), and nothing is ever open to anyone else.
// The group is the installation's setting ZOV_REQUEST_GROUP (a group's name or number); without
// it, or when it names no group, the creating user's group.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace win32 {

inline constexpr mode_t kRequestFileMode = 0660, kRequestDirectoryMode = 0770;

// The group request files and their directory are given.
gid_t request_file_group();

// Gives an open request or answer file the mode and the group; false when either could not be
// set (the file then still lets no one else in: at worst it keeps its owner-only mode).
bool share_request_file(int fd);
// The same by name; a link is not followed (false).
bool share_request_file(const std::string& path);

// Creates the request directory when it is missing; a directory of this user gets the mode and
// the group. False when it could not be made, is not a directory, or could not be set.
bool prepare_request_directory(const std::string& dir);

// Replaces (or creates) a whole request file through a work file renamed over it, shared before
// it carries the name.
bool write_request_file(const std::string& path, std::string_view bytes);

}  // namespace win32
