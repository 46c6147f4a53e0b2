#pragma once
// Rewriting a file so that a crash leaves the old file or the new one, never half of either: the
// bytes go to a work file beside it, are flushed to the disk, and the work file is renamed over
// the old name; then the folder's entry is flushed too.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace win32 {

// Replaces (or creates) path with the bytes. The file gets the given permission bits (owner
// only by default). False when anything failed; the old file is then untouched and no work file
// is left behind.
bool replace_file_durably(const std::string& path, std::string_view bytes, mode_t mode = 0600);

// The same, for a file the caller keeps open: the work file is opened for reading and writing,
// handed to prepare (which may lock it, say) before it is renamed over path, and its handle is
// returned, -1 when anything failed (the old file then stays untouched). A lock taken by prepare
// thus holds on the new file from the moment it carries the name.
int replace_file_durably_open(const std::string& path, std::string_view bytes, mode_t mode,
                              const std::function<bool(int fd)>& prepare);

// The work file's name used for path (same folder, so the rename cannot cross file systems).
std::string durable_work_name(const std::string& path);

}  // namespace win32
