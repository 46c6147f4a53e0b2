#pragma once
// A folder change notification that can be waited on beside events and timers: signalled once
// files in the folder (or, with the subtree flag, in the folders below it, new ones included) are
// created, removed, renamed or written.
#include <sys/inotify.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "win32/events.h"

namespace win32 {

class ChangeNotification : public Waitable {
  public:
    // The Windows filter bits this layer knows.
    static constexpr unsigned long kFileName = 0x01, kDirName = 0x02, kAttributes = 0x04,
                                   kSize = 0x08, kLastWrite = 0x10;

    ChangeNotification(const std::string& folder, unsigned long filter, bool subtree);
    ~ChangeNotification() override;
    ChangeNotification(const ChangeNotification&) = delete;
    ChangeNotification& operator=(const ChangeNotification&) = delete;

    // False when the folder cannot be watched.
    bool valid() const { return fd_ >= 0 && !watches_.empty(); }
    // Re-arms after a signal: changes since then signal anew.
    bool Reset();

    bool TryTake() override;
    void AddPollFds(std::vector<pollfd>& fds) const override;

  private:
    void Watch(const std::string& folder, bool subtree);
    bool Drain();

    int fd_ = -1;
    std::uint32_t mask_ = 0;
    bool subtree_ = false;
    std::map<int, std::string> watches_;
    bool signalled_ = false;
    mutable std::mutex mutex_;
};

}  // namespace win32
