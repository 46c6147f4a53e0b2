#pragma once
// In-process locks by key: a web capture and the periodic run, or two batch requests, wait for
// each other on the same order or batch, and the second then sees what the first left.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace jlt {

class CKeyedLocks {
  public:
    // Held until destroyed; a second holder of the same key waits in the constructor.
    class Hold {
      public:
        Hold(CKeyedLocks& locks, std::string key);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        CKeyedLocks& locks_;
        std::string key_;
    };

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    struct Entry {
        bool held = false;
        int users = 0;  // the holder and those waiting; the entry goes with the last
    };
    std::map<std::string, Entry> entries_;
};

// The capture of one order, by its LID-M bytes.
CKeyedLocks& LidMLocks();
// One batch: merchant, brand, currency and number, compared byte for byte.
CKeyedLocks& BatchLocks();
std::string BatchLockKey(const std::string& merchant_id, const std::string& brand_id, int currency,
                         const std::string& batch_number);

}  // namespace jlt
