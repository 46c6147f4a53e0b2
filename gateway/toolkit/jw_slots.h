#pragma once
// Worker slots: numbered places, each with a request queue and a database connection, handed out
// by a manager. A slot id carries a stamp that changes each time the slot is handed out, so a
// request addressed to a former user of the slot is refused.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jw_ipc_msg_header.h"
#include "odbc/database.h"
#include "win32/events.h"


class JwSlotId {
  public:
    JwSlotId() = default;
    JwSlotId(unsigned index, unsigned stamp) : index_(index), stamp_(stamp) {}
    bool operator==(const JwSlotId& other) const = default;
    // The next stamp of the process: 1, 2, 3 ... across all managers.
    void vSetUniqueStamp();
    unsigned unGetIndex() const { return index_; }
    unsigned unGetStamp() const { return stamp_; }
    void vSetIndex(unsigned index) { index_ = index; }

  private:
    unsigned index_ = 0;
    unsigned stamp_ = 0;
};

// Names no slot.
inline const JwSlotId NULL_SLOTID{};

// What a queue holds; the queue owns it.
class JwQItem {
  public:
    virtual ~JwQItem() = default;
};

// A locked queue whose auto-reset event is signalled while it holds items: a waiter wakes once
// per item.
class JwQ {
  public:
    JwQ() = default;
    ~JwQ() { vFlush(); }
    JwQ(const JwQ&) = delete;
    JwQ& operator=(const JwQ&) = delete;

    void vPutRequest(std::unique_ptr<JwQItem> item);
    // Null when empty.
    std::unique_ptr<JwQItem> GetRequest();
    // Deletes what waits.
    void vFlush();
    win32::Event& Event() { return event_; }
    std::size_t Size() const;

  private:
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<JwQItem>> items_;
    win32::Event event_{false, false};
};

class JwSlotMgr;

class JwSlotObj {
  public:
    JwSlotObj() = default;
    JwSlotObj(const JwSlotObj&) = delete;
    JwSlotObj& operator=(const JwSlotObj&) = delete;
    unsigned unGetSlotIndex() const { return id_.unGetIndex(); }
    const JwSlotId& Id() const { return id_; }
    JwQ& Queue() { return queue_; }
    gwodbc::CDatabase& Database() { return database_; }
    static std::string ODBCString();

  private:
    friend class JwSlotMgr;
    bool bIsSlotInUse() const { return in_use_; }
    void vSetSlotInUse(bool in_use);
    void vSetThreadMgr(JwSlotMgr* manager) { manager_ = manager; }

    gwodbc::CDatabase database_;
    JwQ queue_;
    JwSlotMgr* manager_ = nullptr;
    JwSlotId id_;
    bool in_use_ = false;
};

class JwSlotMgr {
  public:
    explicit JwSlotMgr(unsigned count);
    JwSlotMgr(const JwSlotMgr&) = delete;
    JwSlotMgr& operator=(const JwSlotMgr&) = delete;

    // The first free slot in index order, with a new stamp and an empty queue.
    bool bAllocateSlot(JwSlotId& id);
    // Deletes the requests waiting in the slot.
    void vFreeSlot(const JwSlotId& id);
    bool bIsValidSlotID(const JwSlotId& id) const;
    // True: the slot's queue owns the request. False: the id is stale and the caller keeps it.
    bool bSendRequest(const JwSlotId& id, std::unique_ptr<JwQItem>& request);
    // The slot of the id's index; null past the count.
    JwSlotObj* pstGetSlotObj(const JwSlotId& id);
    void vSetODBCString(const std::string& connect);
    unsigned Count() const { return count_; }

  private:
    std::unique_ptr<JwSlotObj[]> slots_;
    unsigned count_;
    mutable std::mutex mutex_;
};

// The envelope between slots: the sender's slot and one IPC message, owned.
class JwRequest : public JwQItem {
  public:
    enum RequestType { kFromSocket = 1 };
    JwRequest() = default;
    JwRequest(const JwSlotId& sender, std::unique_ptr<JwIPCMsgHeader> message,
              RequestType type = kFromSocket);
    ~JwRequest() override;
    long lGetRoutingData() const;
    const JwSlotId& SlotId() const { return sender_; }
    JwIPCMsgHeader* Message() const { return message_.get(); }
    std::unique_ptr<JwIPCMsgHeader> TakeMessage() { return std::move(message_); }
    RequestType Type() const { return type_; }

  private:
    JwSlotId sender_;
    RequestType type_ = kFromSocket;
    std::unique_ptr<JwIPCMsgHeader> message_;
};
