#pragma once
// Locks, events, list items and the engine's named, locked queues. Every list of the engine
// (agencies, transactions, batches, connections, stations) is a CQueue of CListItem objects.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace orlen {

// The engine callback as the locks and events post it (PostEngineCallback of host.h): the host
// sits above the queues and puts the routine in place when the engine's code is loaded; until
// then nothing is posted, as the default host posts nothing.
using EngineCallbackFunction = void (*)(std::uintptr_t wParam, std::intptr_t lParam);
EngineCallbackFunction& EngineCallback();

// Owner-recursive lock. Every Unlock posts the engine callback, so that the host's message loop
// wakes up and looks at the queues.
class CThreadLock {
  public:
    CThreadLock();
    virtual ~CThreadLock();
    CThreadLock(const CThreadLock&) = delete;
    CThreadLock& operator=(const CThreadLock&) = delete;

    virtual void Lock();
    // Callers pair it with their own Lock: it does not check who the owner is.
    virtual void Unlock();

    std::uint32_t NestingCount() const { return count_; }
    bool HeldByCaller() const;

  private:
    std::mutex* section_;  // null once destroyed
    std::thread::id owner_{};
    std::uint32_t count_ = 0;
};

class CSignalEvent {
  public:
    using Callback = void (*)(CSignalEvent* event, std::uint32_t userData, std::uint32_t value);

    CSignalEvent() = default;
    virtual ~CSignalEvent() = default;
    CSignalEvent(const CSignalEvent&) = delete;
    CSignalEvent& operator=(const CSignalEvent&) = delete;

    // Wakes the threads waiting now (the event stays unsignalled), then calls the callback with
    // the value, or with the default value when it is 0.
    virtual void Signal(std::uint32_t value);
    // Waits at most ticks x 16 ms on the platform clock; posts the engine callback after.
    virtual void Wait(std::uint32_t ticks);

    Callback callback = nullptr;
    std::uint32_t userData = 0;
    std::uint32_t defaultValue = 0;

  private:
    std::mutex lock_;
    std::condition_variable wake_;
    std::uint64_t pulses_ = 0;
};

// Base of every listed object; the links belong to the one list that holds it.
class CListItem {
  public:
    CListItem() = default;
    virtual ~CListItem() = default;
    CListItem(const CListItem&) : CListItem() {}
    CListItem& operator=(const CListItem&) { return *this; }

    CListItem* next = nullptr;
    CListItem* previous = nullptr;
};

// Base of objects kept in a file (transactions and batches).
class CStoredItem : public CListItem {
  public:
    using ChangeCallback = void (*)(CStoredItem* item, std::uint32_t userData);

    // -1: never written; -2: a working copy that must never be written.
    std::int32_t recordNumber = -1;
    ChangeCallback changeCallback = nullptr;
    std::uint32_t userData = 0;
    std::uint16_t word = 0;
};

class CQueue : public CListItem {
  public:
    explicit CQueue(const char* name = "");
    ~CQueue() override;
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    void SetName(const char* name);
    const char* Name() const { return name_; }

    void Append(CListItem* item);
    CListItem* PopFirst();
    // Unlinks an item of this queue; an item that is in no list is left alone.
    void Remove(CListItem* item);
    // Destroys every item; the maximum stays.
    void Clear();
    bool Contains(const CListItem* item);

    CListItem* First() const { return first_; }
    CListItem* Last() const { return last_; }
    std::int32_t Count() const { return count_; }
    std::int32_t Maximum() const { return maximum_; }

    CThreadLock lock;
    CSignalEvent event;

  private:
    CListItem* first_ = nullptr;
    CListItem* last_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t maximum_ = 0;
    char name_[12] = {};
};

// Holds a CThreadLock for a scope.
class LockHold {
  public:
    explicit LockHold(CThreadLock& lock) : lock_(lock) { lock_.Lock(); }
    ~LockHold() { lock_.Unlock(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

  private:
    CThreadLock& lock_;
};

// The engine callback's window message, posted after every unlock and every wait.
inline constexpr unsigned WM_ENGINE_CALLBACK = 0xBFFC;

}  // namespace orlen
