#pragma once
// A queue of objects it does not own, each with a deadline in ticks: the transactions a
// connection has sent and whose answers have not come yet.
#include <cstdint>

#include "base/queue.h"

namespace orlen {

class PtrQueueEntry : public CListItem {
  public:
    CListItem* object = nullptr;
    std::uint32_t deadline = 0;  // ticks; 0 = none
};

class CPtrQueue : public CListItem {
  public:
    CPtrQueue() = default;
    // The entries go; the objects stay with their owners.
    ~CPtrQueue() override;
    CPtrQueue(const CPtrQueue&) = delete;
    CPtrQueue& operator=(const CPtrQueue&) = delete;

    // An object queued already is queued once more.
    void Add(CListItem* object, std::uint32_t ticks);
    CListItem* First();
    // The object after the given one; null when it is absent or last.
    CListItem* Next(const CListItem* object);
    PtrQueueEntry* Find(const CListItem* object);
    // The first object whose deadline has passed; one without a deadline has expired at once.
    CListItem* FirstExpired();
    CListItem* TakeExpired();
    // Drops the first entry of the object; an absent object changes nothing.
    void Remove(const CListItem* object);
    std::int32_t Count() const { return entries_.Count(); }

  private:
    PtrQueueEntry* EntryOf(const CListItem* object);

    CQueue entries_{"PtrQueue"};
    // Taken before the entries' own lock, never after it.
    CThreadLock lock_;
};

}  // namespace orlen
