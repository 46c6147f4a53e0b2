#include "request_files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "durable_file.h"

namespace win32 {

gid_t request_file_group() {
    const char* setting = std::getenv("ZOV_REQUEST_GROUP");
    if (setting == nullptr || *setting == '\0') return ::getegid();
    char* end = nullptr;
    const unsigned long number = std::strtoul(setting, &end, 10);
    if (*end == '\0') return static_cast<gid_t>(number);
    std::vector<char> buffer(4096);
    struct group entry {}, *found = nullptr;
    while (::getgrnam_r(setting, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found != nullptr ? found->gr_gid : ::getegid();
}

bool share_request_file(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    const gid_t group = request_file_group();
    // The mode last: a file must not be open to the group before it has the right group.
    if (st.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) return false;
    return ::fchmod(fd, kRequestFileMode) == 0;
}

bool share_request_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = share_request_file(fd);
    ::close(fd);
    return ok;
}

bool prepare_request_directory(const std::string& dir) {
    if (dir.empty()) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Another user's directory is theirs to set; it is used as it stands.
    if (st.st_uid != ::geteuid()) return true;
    const gid_t group = request_file_group();
    if (st.st_gid != group && ::chown(dir.c_str(), static_cast<uid_t>(-1), group) != 0)
        return false;
    return ::chmod(dir.c_str(), kRequestDirectoryMode) == 0;
}

bool write_request_file(const std::string& path, std::string_view bytes) {
    const int fd = replace_file_durably_open(path, bytes, 0600, [](int work) {
        return share_request_file(work);
    });
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

}  // namespace win32
