#include "base/queue.h"

#include <chrono>
#include <cstring>

#include "win32/clock.h"

namespace orlen {

namespace {

void PostCallback() {
    if (EngineCallbackFunction post = EngineCallback()) post(0, 0);
}

}  // namespace

EngineCallbackFunction& EngineCallback() {
    static EngineCallbackFunction post = nullptr;
    return post;
}

CThreadLock::CThreadLock() : section_(new std::mutex) {}

CThreadLock::~CThreadLock() {
    if (section_ != nullptr && count_ != 0 && owner_ == std::this_thread::get_id()) {
        count_ = 1;
        Unlock();
    }
    delete section_;
    section_ = nullptr;
}

bool CThreadLock::HeldByCaller() const {
    return count_ != 0 && owner_ == std::this_thread::get_id();
}

void CThreadLock::Lock() {
    if (section_ == nullptr) return;
    if (owner_ != std::this_thread::get_id()) {
        section_->lock();
        owner_ = std::this_thread::get_id();
    }
    ++count_;
}

void CThreadLock::Unlock() {
    if (section_ != nullptr && count_ != 0) {
        if (--count_ == 0) {
            owner_ = std::thread::id{};
            section_->unlock();
        }
    }
    PostCallback();
}

void CSignalEvent::Signal(std::uint32_t value) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++pulses_;
    }
    wake_.notify_all();
    if (callback != nullptr) callback(this, userData, value == 0 ? defaultValue : value);
}

void CSignalEvent::Wait(std::uint32_t ticks) {
    const std::int64_t ms = std::int64_t(ticks) * 16;
    if (win32::clock::is_manual()) {
        // A manual clock never runs by itself: the wait is the time it moves on.
        win32::clock::sleep_ms(ms);
    } else {
        std::unique_lock<std::mutex> hold(lock_);
        const std::uint64_t seen = pulses_;
        wake_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return pulses_ != seen; });
    }
    PostCallback();
}

CQueue::CQueue(const char* name) { SetName(name); }

CQueue::~CQueue() { Clear(); }

void CQueue::SetName(const char* name) {
    std::strncpy(name_, name != nullptr ? name : "", sizeof name_ - 1);
    name_[sizeof name_ - 1] = 0;
}

void CQueue::Append(CListItem* item) {
    item->next = nullptr;
    LockHold hold(lock);
    item->previous = last_;
    if (last_ != nullptr) {
        last_->next = item;
    } else {
        first_ = item;
    }
    last_ = item;
    if (++count_ > maximum_) maximum_ = count_;
    event.Signal(0);
}

CListItem* CQueue::PopFirst() {
    LockHold hold(lock);
    CListItem* item = first_;
    if (item == nullptr) return nullptr;
    --count_;
    first_ = item->next;
    if (first_ != nullptr) {
        first_->previous = nullptr;
    } else {
        last_ = nullptr;
    }
    item->next = item->previous = nullptr;
    return item;
}

void CQueue::Remove(CListItem* item) {
    LockHold hold(lock);
    if (item == nullptr || (item->previous == nullptr && first_ != item)) return;
    --count_;
    if (item->previous != nullptr) {
        item->previous->next = item->next;
    } else {
        first_ = item->next;
    }
    if (item->next != nullptr) {
        item->next->previous = item->previous;
    } else {
        last_ = item->previous;
    }
    item->next = item->previous = nullptr;
}

bool CQueue::Contains(const CListItem* item) {
    LockHold hold(lock);
    for (CListItem* at = first_; at != nullptr; at = at->next) {
        if (at == item) return true;
    }
    return false;
}

void CQueue::Clear() {
    LockHold hold(lock);
    // Each item is unlinked before it goes, so that a destructor that removes its item from this
    // queue finds it in no list.
    while (CListItem* item = PopFirst()) delete item;
    count_ = 0;
    first_ = last_ = nullptr;
}

}  // namespace orlen
