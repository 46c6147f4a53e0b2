#pragma once
// Rewriting a file so that a crash leaves the old file or the new one, never half of either: the
// bytes go to a work file beside it, are flushed to the disk, and the work file is renamed over
// the old name; then the folder's entry is flushed too, or a power cut could bring the old file
// back after the rename was reported done.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace win32 {

// Replaces (or creates) path with the bytes. The file gets the given permission bits (owner
// only by default). False when any step failed. A failure before the rename leaves the old file
// untouched and no work file behind; a failure of the folder's flush comes after the rename, so
// the new file then carries the name but is not known to survive a power cut.
bool replace_file_durably(const std::string& path, std::string_view bytes, mode_t mode = 0600);

// The same, for a file the caller keeps open: the work file is opened for reading and writing,
// handed to prepare (which may lock it, say) before it is renamed over path, and its handle is
// returned, -1 when anything failed (the old file then stays untouched). A lock taken by prepare
// thus holds on the new file from the moment it carries the name.
int replace_file_durably_open(const std::string& path, std::string_view bytes, mode_t mode,
                              const std::function<bool(int fd)>& prepare);

// The last steps alone, for a work file the caller has written: from is flushed to the disk,
// renamed over to, and to's folder is flushed. False when any step failed (as above).
bool move_file_durably(const std::string& from, const std::string& to);

// As move_file_durably, and to ends with the permission bits mode. A file of another owner, whose
// bits cannot be set, is written whole to a new file of mode at to instead, and then removed.
bool move_file_durably(const std::string& from, const std::string& to, mode_t mode);

// Writes all of bytes to fd, going on after interrupted and short writes; false on an error.
bool write_all(int fd, std::string_view bytes);

// The work file's name used for path (same folder, so the rename cannot cross file systems).
std::string durable_work_name(const std::string& path);

// The file calls of the rewrites above, one per step. The members do the system's calls; a test
// derives from it to see the order of the steps or to make one of them fail.
class durable_file_calls {
  public:
    virtual ~durable_file_calls() = default;
    // open(2), the mode also set on the file (whatever the umask) when flags create it.
    virtual int open(const std::string& path, int flags, mode_t mode);
    // All the bytes, or false.
    virtual bool write(int fd, std::string_view bytes);
    virtual bool sync(int fd);
    virtual bool close(int fd);
    virtual bool rename(const std::string& from, const std::string& to);
    virtual bool sync_folder(const std::string& folder);
    virtual void remove(const std::string& path);
};

// Puts calls in the place of the system's (nullptr puts the system's back). Not meant to change
// while a rewrite runs.
void set_durable_file_calls(durable_file_calls* calls);

}  // namespace win32
