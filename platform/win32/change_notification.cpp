#include "change_notification.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace win32 {

namespace {

std::uint32_t MaskOf(unsigned long filter) {
    std::uint32_t mask = 0;
    if (filter & (ChangeNotification::kFileName | ChangeNotification::kDirName))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & ChangeNotification::kAttributes) mask |= IN_ATTRIB;
    if (filter & (ChangeNotification::kSize | ChangeNotification::kLastWrite))
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    return mask;
}

}  // namespace

ChangeNotification::ChangeNotification(const std::string& folder, unsigned long filter,
                                       bool subtree)
    : mask_(MaskOf(filter)), subtree_(subtree) {
    if (mask_ == 0) return;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    Watch(folder, subtree);
}

ChangeNotification::~ChangeNotification() {
    if (fd_ >= 0) ::close(fd_);
}

void ChangeNotification::Watch(const std::string& folder, bool subtree) {
    const std::uint32_t folders = subtree ? IN_CREATE | IN_MOVED_TO : 0;
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), mask_ | folders | IN_ONLYDIR);
    if (wd < 0) return;
    watches_[wd] = folder;
    if (!subtree) return;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) Watch(it->path().string(), true);
    }
}

// Drains what inotify holds; true when anything changed.
bool ChangeNotification::Drain() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_IGNORED) {
                watches_.erase(event->wd);
            } else {
                if (event->mask & mask_) changed = true;
                // A folder made or moved in below a subtree watch is watched from now on.
                const auto parent = watches_.find(event->wd);
                if (subtree_ && (event->mask & IN_ISDIR) &&
                    (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0 &&
                    parent != watches_.end())
                    Watch(parent->second + "/" + event->name, true);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return changed;
}

bool ChangeNotification::TryTake() {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    // Signalled until re-armed, as a change notification stays.
    if (Drain()) signalled_ = true;
    return signalled_;
}

bool ChangeNotification::Reset() {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    Drain();
    signalled_ = false;
    return true;
}

void ChangeNotification::AddPollFds(std::vector<pollfd>& fds) const {
    if (fd_ >= 0) fds.push_back({fd_, POLLIN, 0});
}

}  // namespace win32
