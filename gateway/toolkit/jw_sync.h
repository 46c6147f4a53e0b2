#pragma once
// One thread waiting on a changing set of waitable objects, each signalled object handed to the
// handler registered for it; and the waitable objects a gateway program adds to events: a socket's
// network events, a waitable timer and a folder change notification.
#include <array>
#include <cstdint>
#include <string>

#include "jw_util.h"
#include "win32/change_notification.h"
#include "win32/events.h"

class JwSyncHandler {
  public:
    virtual ~JwSyncHandler() = default;
    // True asks the wait loop to return.
    virtual bool bHandleSignal(win32::Waitable* object, JwSyncHandler* owner) = 0;
};

class JwSyncInfo {
  public:
    JwSyncInfo(JwSyncHandler* owner, JwSyncHandler* handler, bool removed = false)
        : owner_(owner), handler_(handler), removed_(removed) {}
    JwSyncHandler* pstGetOwner() const { return owner_; }
    // The handler, or the owner when there is none.
    JwSyncHandler* pstGetHandler() const { return handler_ ? handler_ : owner_; }
    void vSetOwner(JwSyncHandler* owner) { owner_ = owner; }
    void vSetHandler(JwSyncHandler* handler) { handler_ = handler; }
    void vDelete() { removed_ = true; }
    void vUndelete() { removed_ = false; }
    bool bIsDeleted() const { return removed_; }

  private:
    JwSyncHandler* owner_;
    JwSyncHandler* handler_;
    bool removed_;
};

class JwMultiLock {
  public:
    // One wait covers at most this many objects.
    static constexpr int kMaxObjects = 64;

    explicit JwMultiLock(int capacity);
    ~JwMultiLock();
    JwMultiLock(const JwMultiLock&) = delete;
    JwMultiLock& operator=(const JwMultiLock&) = delete;

    // An object already listed keeps its place and takes the new owner and handler. False when
    // the list is full.
    bool bAddObject(win32::Waitable* object, JwSyncHandler* owner, JwSyncHandler* handler);
    // Removals take effect at the end of the current pass; the object is not handed on meanwhile.
    void vRemoveObject(win32::Waitable* object);
    void vRemoveOwnedObjects(JwSyncHandler* owner);
    void vRemoveHandledObjects(JwSyncHandler* handler);
    void vRemoveAllObjects(JwSyncHandler* handler);
    // Waits and dispatches until a handler returns true or the list is empty.
    void vActivate();
    int nGetCount() const { return objects_.nGetCount(); }

  private:
    int nGetSignalledObject(int result) const;
    bool bIsDeleted(int index) const { return infos_[index]->bIsDeleted(); }
    bool bIsSignalled(int index);
    void vDeleteFlaggedObjects();
    int Find(win32::Waitable* object) const;

    JwList<win32::Waitable*> objects_;
    JwList<JwSyncInfo*> infos_;
    int capacity_;
};

// An event bound to a socket's network events, with the last record of which of them hold.
class JwNetworkEvents : public win32::Event {
  public:
    JwNetworkEvents(int socket, long mask, bool initially_set = false, bool manual_reset = false,
                    const char* name = nullptr);
    // Reads the socket's pending events into the record; resets the event.
    bool bEnumEvents();
    void vResetEvents() { events_ = 0; }

    bool bDataWaiting(int* error = nullptr) const { return Test(0, error); }
    bool bCanWrite(int* error = nullptr) const { return Test(1, error); }
    bool bGotOobData(int* error = nullptr) const { return Test(2, error); }
    bool bClientAccepted(int* error = nullptr) const { return Test(3, error); }
    bool bConnected(int* error = nullptr) const { return Test(4, error); }
    bool bSocketClosed(int* error = nullptr) const { return Test(5, error); }
    bool bQosChanged(int* error = nullptr) const { return Test(6, error); }
    bool bGroupQosChanged(int* error = nullptr) const { return Test(7, error); }

  private:
    bool Test(int bit, int* error) const;

    int socket_;
    long events_ = 0;
    std::array<int, 8> errors_{};
};

class JwWaitableTimer : public win32::WaitableTimer {
  public:
    explicit JwWaitableTimer(bool manual_reset = false, const char* name = nullptr);
    // Once, `ms` from now on the platform clock.
    bool bSet(std::int64_t ms);
    bool bCancel();
    bool Unlock() { return true; }
};

class JwChangeNotification : public win32::ChangeNotification {
  public:
    JwChangeNotification(const std::string& folder, unsigned long filter, bool subtree)
        : ChangeNotification(folder, filter, subtree) {}
    bool bReset() { return Reset(); }
    bool Unlock() { return true; }
};
