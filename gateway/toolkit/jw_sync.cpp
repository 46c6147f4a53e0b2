#include "jw_sync.h"

#include <algorithm>
#include <vector>

#include "net/event_select.h"

JwMultiLock::JwMultiLock(int capacity)
    : objects_(std::min(capacity, kMaxObjects)),
      infos_(std::min(capacity, kMaxObjects)),
      capacity_(std::clamp(capacity, 0, kMaxObjects)) {}

JwMultiLock::~JwMultiLock() {
    for (int i = 0; i < infos_.nGetCount(); ++i) delete infos_[i];
}

int JwMultiLock::Find(win32::Waitable* object) const {
    for (int i = 0; i < objects_.nGetCount(); ++i)
        if (objects_[i] == object) return i;
    return -1;
}

bool JwMultiLock::bAddObject(win32::Waitable* object, JwSyncHandler* owner,
                             JwSyncHandler* handler) {
    if (const int at = Find(object); at >= 0) {
        infos_[at]->vUndelete();
        infos_[at]->vSetOwner(owner);
        infos_[at]->vSetHandler(handler);
        return true;
    }
    if (!object || objects_.nGetCount() >= capacity_) return false;
    objects_.nAppend(object);
    infos_.nAppend(new JwSyncInfo(owner, handler));
    return true;
}

void JwMultiLock::vRemoveObject(win32::Waitable* object) {
    if (const int at = Find(object); at >= 0) infos_[at]->vDelete();
}

void JwMultiLock::vRemoveOwnedObjects(JwSyncHandler* owner) {
    for (int i = 0; i < infos_.nGetCount(); ++i)
        if (infos_[i]->pstGetOwner() == owner) infos_[i]->vDelete();
}

void JwMultiLock::vRemoveHandledObjects(JwSyncHandler* handler) {
    for (int i = 0; i < infos_.nGetCount(); ++i)
        if (infos_[i]->pstGetHandler() == handler) infos_[i]->vDelete();
}

void JwMultiLock::vRemoveAllObjects(JwSyncHandler* handler) {
    vRemoveOwnedObjects(handler);
    vRemoveHandledObjects(handler);
}

int JwMultiLock::nGetSignalledObject(int result) const {
    return result >= 0 && result < objects_.nGetCount() ? result : -1;
}

bool JwMultiLock::bIsSignalled(int index) { return objects_[index]->TryTake(); }

void JwMultiLock::vDeleteFlaggedObjects() {
    for (int i = objects_.nGetCount() - 1; i >= 0; --i) {
        if (!bIsDeleted(i)) continue;
        delete infos_[i];
        infos_.vRemove(i);
        objects_.vRemove(i);
    }
}

void JwMultiLock::vActivate() {
    std::vector<win32::Waitable*> list;
    for (;;) {
        const int count = objects_.nGetCount();
        if (count == 0) return;
        list.assign(&objects_[0], &objects_[0] + count);
        const int first = nGetSignalledObject(win32::wait_for_any(list, win32::kInfinite));
        if (first < 0) continue;
        // The wait took the first object's signal; the later ones are tested (and taken) in turn.
        for (int i = first; i < count; ++i) {
            if (bIsDeleted(i) || (i > first && !bIsSignalled(i))) continue;
            JwSyncInfo* info = infos_[i];
            if (info->pstGetHandler()->bHandleSignal(objects_[i], info->pstGetOwner())) {
                vDeleteFlaggedObjects();
                return;
            }
        }
        vDeleteFlaggedObjects();
    }
}

JwNetworkEvents::JwNetworkEvents(int socket, long mask, bool initially_set, bool manual_reset,
                                 const char*)
    : win32::Event(manual_reset, initially_set), socket_(socket) {
    net::EventSelect(socket, *this, mask);
}

bool JwNetworkEvents::bEnumEvents() {
    events_ = 0;
    errors_.fill(0);
    return net::EnumNetworkEvents(socket_, *this, events_);
}

bool JwNetworkEvents::Test(int bit, int* error) const {
    if (!(events_ & (1L << bit))) return false;
    if (error) *error = errors_[static_cast<std::size_t>(bit)];
    return true;
}

JwWaitableTimer::JwWaitableTimer(bool manual_reset, const char*)
    : win32::WaitableTimer(manual_reset) {}

bool JwWaitableTimer::bSet(std::int64_t ms) {
    Set(ms);
    return true;
}

bool JwWaitableTimer::bCancel() {
    Cancel();
    return true;
}
