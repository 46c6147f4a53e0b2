#pragma once
// Rewriting a file so that a crash leaves the old file or the new one, never half of either: the
// bytes go to a work file beside it, are flushed to the disk, and the work file is renamed over
// the old name; then the folder's entry is flushed too.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace win32 {

// Replaces (or creates) path with the bytes. The file gets the given permission bits (owner
// only by default). False when anything failed; the old file is then untouched and no work file
// is left behind.
bool replace_file_durably(const std::string& path, std::string_view bytes, mode_t mode = 0600);

// The work file's name used for path (same folder, so the rename cannot cross file systems).
std::string durable_work_name(const std::string& path);

}  // namespace win32
