#pragma once
// Request numbers 1 to 999, unique among every process of the computer: number n is held while
// its lock file in the lock folder is locked (flock), so a process that ends frees its numbers.
// A number whose answer came too late stays out until that answer is deleted by a later take or
// an hour has passed, so no exchange reads another order's answer.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace zovpay {

class RequestNumberPool {
  public:
    // The lock folder: the setting ZOV_REQUEST_NUMBER_DIR, else the system's temporary folder's
    // "zovpay-request-numbers".
    static std::string DefaultLockFolder();
    explicit RequestNumberPool(std::string lockFolder = DefaultLockFolder());
    ~RequestNumberPool();
    RequestNumberPool(const RequestNumberPool&) = delete;
    RequestNumberPool& operator=(const RequestNumberPool&) = delete;

    // A free number, or 0 when none is (does not wait).
    int TakeNumber();
    void ReleaseNumber(int number);
    // Gives the number back but keeps it out until the file `lateAnswer` is gone (a later take
    // deletes it once it exists) or an hour has passed.
    void ReleaseAfterLateAnswer(int number, const std::string& lateAnswer);

    const std::string& lockFolder() const { return folder_; }

  private:
    std::string LockPath(int number) const;
    // True when the held number may be used (its late answer, if any, dealt with).
    bool Usable(int fd);

    std::string folder_;
    std::mutex mutex_;
    std::map<int, int> held_;  // number -> locked descriptor
};

}  // namespace zovpay
