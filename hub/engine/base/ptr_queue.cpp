#include "base/ptr_queue.h"

#include "base/platform.h"

namespace orlen {

CPtrQueue::~CPtrQueue() { entries_.Clear(); }

void CPtrQueue::Add(CListItem* object, std::uint32_t ticks) {
    auto* entry = new PtrQueueEntry;
    entry->object = object;
    entry->deadline = ticks == 0 ? 0 : GetTicks() + ticks;
    LockHold hold(lock_);
    entries_.Append(entry);
}

PtrQueueEntry* CPtrQueue::EntryOf(const CListItem* object) {
    for (CListItem* at = entries_.First(); at != nullptr; at = at->next) {
        auto* entry = static_cast<PtrQueueEntry*>(at);
        if (entry->object == object) return entry;
    }
    return nullptr;
}

CListItem* CPtrQueue::First() {
    LockHold hold(entries_.lock);
    CListItem* at = entries_.First();
    return at != nullptr ? static_cast<PtrQueueEntry*>(at)->object : nullptr;
}

CListItem* CPtrQueue::Next(const CListItem* object) {
    LockHold hold(entries_.lock);
    PtrQueueEntry* entry = EntryOf(object);
    if (entry == nullptr || entry->next == nullptr) return nullptr;
    return static_cast<PtrQueueEntry*>(entry->next)->object;
}

PtrQueueEntry* CPtrQueue::Find(const CListItem* object) {
    LockHold hold(entries_.lock);
    return EntryOf(object);
}

CListItem* CPtrQueue::FirstExpired() {
    LockHold hold(entries_.lock);
    const std::uint32_t now = GetTicks();
    for (CListItem* at = entries_.First(); at != nullptr; at = at->next) {
        auto* entry = static_cast<PtrQueueEntry*>(at);
        if (entry->deadline == 0 || static_cast<std::int32_t>(entry->deadline - now) < 0)
            return entry->object;
    }
    return nullptr;
}

CListItem* CPtrQueue::TakeExpired() {
    LockHold hold(lock_);
    CListItem* object = FirstExpired();
    if (object != nullptr) Remove(object);
    return object;
}

void CPtrQueue::Remove(const CListItem* object) {
    LockHold outer(lock_);
    LockHold inner(entries_.lock);
    PtrQueueEntry* entry = EntryOf(object);
    if (entry == nullptr) return;
    entries_.Remove(entry);
    delete entry;
}

}  // namespace orlen
