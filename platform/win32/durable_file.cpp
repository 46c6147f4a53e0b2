#include "durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace win32 {

int durable_file_calls::open(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0 && ::fchmod(fd, mode) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool durable_file_calls::write(int fd, std::string_view bytes) { return write_all(fd, bytes); }

bool durable_file_calls::sync(int fd) { return ::fsync(fd) == 0; }

bool durable_file_calls::close(int fd) { return ::close(fd) == 0; }

bool durable_file_calls::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool durable_file_calls::sync_folder(const std::string& folder) {
    const int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return false;
    const bool ok = ::fsync(d) == 0;
    ::close(d);
    return ok;
}

void durable_file_calls::remove(const std::string& path) { ::unlink(path.c_str()); }

namespace {

durable_file_calls* installed = nullptr;

durable_file_calls& calls() {
    static durable_file_calls system;
    return installed != nullptr ? *installed : system;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The steps of every rewrite once the bytes are in fd: flush the file, rename it over path,
// flush the folder. The descriptor is closed unless keepOpen (it is on a failure); a work file
// that did not get the name is removed when ownWork.
bool commit(int fd, const std::string& work, const std::string& path, bool keepOpen,
            bool ownWork) {
    durable_file_calls& c = calls();
    bool ok = c.sync(fd);
    if (!keepOpen) ok = c.close(fd) && ok;
    if (!ok || !c.rename(work, path)) {
        if (keepOpen) c.close(fd);
        if (ownWork) c.remove(work);
        return false;
    }
    if (!c.sync_folder(folder_of(path))) {
        if (keepOpen) c.close(fd);
        return false;
    }
    return true;
}

// A new work file for path holding the bytes, -1 when it could not be made whole.
int written_work_file(const std::string& work, std::string_view bytes, mode_t mode, int flags,
                      const std::function<bool(int fd)>& prepare) {
    durable_file_calls& c = calls();
    c.remove(work);
    const int fd = c.open(work, flags | O_CREAT | O_EXCL, mode);
    if (fd < 0) return -1;
    if ((prepare && !prepare(fd)) || !c.write(fd, bytes)) {
        c.close(fd);
        c.remove(work);
        return -1;
    }
    return fd;
}

}  // namespace

void set_durable_file_calls(durable_file_calls* c) { installed = c; }

std::string durable_work_name(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + ".work";
}

bool replace_file_durably(const std::string& path, std::string_view bytes, mode_t mode) {
    if (path.empty() || path.back() == '/') return false;
    const std::string work = durable_work_name(path);
    const int fd = written_work_file(work, bytes, mode, O_WRONLY, nullptr);
    return fd >= 0 && commit(fd, work, path, false, true);
}

int replace_file_durably_open(const std::string& path, std::string_view bytes, mode_t mode,
                              const std::function<bool(int fd)>& prepare) {
    if (path.empty() || path.back() == '/') return -1;
    const std::string work = durable_work_name(path);
    const int fd = written_work_file(work, bytes, mode, O_RDWR, prepare);
    return fd >= 0 && commit(fd, work, path, true, true) ? fd : -1;
}

bool move_file_durably(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    const int fd = calls().open(from, O_RDONLY, 0);
    // A file that did not get the name is the caller's to keep or remove.
    return fd >= 0 && commit(fd, from, to, false, false);
}

bool move_file_durably(const std::string& from, const std::string& to, mode_t mode) {
    if (from.empty() || to.empty()) return false;
    const int fd = calls().open(from, O_RDONLY, 0);
    if (fd < 0) return false;
    if (::fchmod(fd, mode) == 0) return commit(fd, from, to, false, false);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            calls().close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    calls().close(fd);
    if (!replace_file_durably(to, bytes, mode)) return false;
    calls().remove(from);
    return true;
}

}  // namespace win32
