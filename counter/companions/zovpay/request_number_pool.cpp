#include "request_number_pool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "win32/clock.h"
#include "win32/request_files.h"

namespace zovpay {
namespace {

constexpr std::int64_t kLateAnswerHoldSeconds = 3600;

std::int64_t NowSeconds() {
    const auto t = win32::clock::local_now();
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

void Rewrite(int fd, const std::string& text) {
    if (::ftruncate(fd, 0) != 0) return;
    ::lseek(fd, 0, SEEK_SET);
    const ssize_t n = ::write(fd, text.data(), text.size());
    (void)n;
}

}  // namespace

std::string RequestNumberPool::DefaultLockFolder() {
    if (const char* d = std::getenv("ZOV_REQUEST_NUMBER_DIR"); d && *d) return d;
    return (std::filesystem::temp_directory_path() / "zovpay-request-numbers").string();
}

RequestNumberPool::RequestNumberPool(std::string lockFolder) : folder_(std::move(lockFolder)) {
    // Shared by every user's processes, as the system's temporary folder is.
    if (::mkdir(folder_.c_str(), 01777) == 0) ::chmod(folder_.c_str(), 01777);
}

RequestNumberPool::~RequestNumberPool() {
    for (const auto& [number, fd] : held_) ::close(fd);
}

std::string RequestNumberPool::LockPath(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "/%03d.lock", number);
    return folder_ + name;
}

bool RequestNumberPool::Usable(int fd) {
    const std::string text = ReadAll(fd);
    if (text.empty()) return true;
    // "<until seconds> <late answer path>"
    const std::size_t blank = text.find(' ');
    const std::int64_t until = std::atoll(text.c_str());
    const std::string answer = blank == std::string::npos ? "" : text.substr(blank + 1);
    struct stat st {};
    const bool arrived = !answer.empty() && ::lstat(answer.c_str(), &st) == 0;
    if (arrived) ::unlink(answer.c_str());
    if (arrived || NowSeconds() >= until) {
        Rewrite(fd, "");
        return true;
    }
    return false;
}

int RequestNumberPool::TakeNumber() {
    std::lock_guard lock(mutex_);
    for (int n = 1; n <= 999; ++n) {
        if (held_.count(n)) continue;
        const int fd = ::open(LockPath(n).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        // The processes that share the request files share their numbers.
        win32::share_request_file(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !Usable(fd)) {
            ::close(fd);
            continue;
        }
        held_[n] = fd;
        return n;
    }
    return 0;
}

void RequestNumberPool::ReleaseNumber(int number) {
    std::lock_guard lock(mutex_);
    const auto it = held_.find(number);
    if (it == held_.end()) return;
    ::close(it->second);
    held_.erase(it);
}

void RequestNumberPool::ReleaseAfterLateAnswer(int number, const std::string& lateAnswer) {
    std::lock_guard lock(mutex_);
    const auto it = held_.find(number);
    if (it == held_.end()) return;
    Rewrite(it->second, std::to_string(NowSeconds() + kLateAnswerHoldSeconds) + " " + lateAnswer);
    ::close(it->second);
    held_.erase(it);
}

}  // namespace zovpay
