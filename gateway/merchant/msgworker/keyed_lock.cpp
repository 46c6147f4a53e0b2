#include "keyed_lock.h"

#include <utility>

namespace jlt {

CKeyedLocks::Hold::Hold(CKeyedLocks& locks, std::string key) : locks_(locks), key_(std::move(key)) {
    std::unique_lock lock(locks_.mutex_);
    Entry& entry = locks_.entries_[key_];
    ++entry.users;
    locks_.released_.wait(lock, [&] { return !entry.held; });
    entry.held = true;
}

CKeyedLocks::Hold::~Hold() {
    std::lock_guard lock(locks_.mutex_);
    const auto entry = locks_.entries_.find(key_);
    entry->second.held = false;
    if (--entry->second.users == 0)
        locks_.entries_.erase(entry);
    else
        locks_.released_.notify_all();
}

CKeyedLocks& LidMLocks() {
    static CKeyedLocks locks;
    return locks;
}

CKeyedLocks& BatchLocks() {
    static CKeyedLocks locks;
    return locks;
}

std::string BatchLockKey(const std::string& merchant_id, const std::string& brand_id, int currency,
                         const std::string& batch_number) {
    // Lengths first, so that no two keys run together into one.
    return std::to_string(merchant_id.size()) + ':' + merchant_id +
           std::to_string(brand_id.size()) + ':' + brand_id + std::to_string(currency) + ':' +
           batch_number;
}

}  // namespace jlt
