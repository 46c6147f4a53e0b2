#include "set_file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win32/durable_file.h"

namespace zqsetup {
namespace {

bool LockWholeFile(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

SetFileLock::~SetFileLock() { Close(true); }

bool SetFileLock::Open(const std::string& path) {
    Close(true);
    bool created = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        created = fd >= 0;
    }
    if (fd < 0) return false;
    if (!LockWholeFile(fd)) {
        ::close(fd);
        if (created) ::unlink(path.c_str());
        return false;
    }
    struct stat st {};
    new_ = created || (::fstat(fd, &st) == 0 && st.st_size == 0);
    fd_ = fd;
    path_ = path;
    return true;
}

void SetFileLock::Close(bool keep) {
    if (fd_ < 0) return;
    // The file goes while this process still holds it, so nobody opens it in between.
    if (new_ && !keep) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    new_ = false;
}

bool SetFileLock::Read(std::string& bytes) const {
    bytes.clear();
    if (fd_ < 0) return false;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool SetFileLock::Write(std::string_view bytes) {
    if (fd_ < 0) return false;
    struct stat st {};
    const mode_t mode = ::fstat(fd_, &st) == 0 ? (st.st_mode & 07777) : 0600;
    const int fd = win32::replace_file_durably_open(path_, bytes, mode, LockWholeFile);
    if (fd < 0) return false;
    ::close(fd_);
    fd_ = fd;
    new_ = false;
    return true;
}

}  // namespace zqsetup
