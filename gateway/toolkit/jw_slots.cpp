#include "jw_slots.h"

#include <atomic>

#include "jw_ipc_msg_header.h"

namespace {

std::atomic<unsigned> last_stamp{0};
std::mutex odbc_mutex;
std::string odbc_string;

}  // namespace

void JwSlotId::vSetUniqueStamp() { stamp_ = ++last_stamp; }

void JwQ::vPutRequest(std::unique_ptr<JwQItem> item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    // A queue that held requests is signalled already, or its taker signals again after taking.
    if (items_.size() == 1) event_.Set();
}

std::unique_ptr<JwQItem> JwQ::GetRequest() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return nullptr;
    auto item = std::move(items_.front());
    items_.pop_front();
    if (!items_.empty()) event_.Set();
    return item;
}

void JwQ::vFlush() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return;
    items_.clear();
    event_.Reset();
}

std::size_t JwQ::Size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

std::string JwSlotObj::ODBCString() {
    std::lock_guard lock(odbc_mutex);
    return odbc_string;
}

void JwSlotObj::vSetSlotInUse(bool in_use) {
    in_use_ = in_use;
    if (in_use) id_.vSetUniqueStamp();
    queue_.vFlush();
}

JwSlotMgr::JwSlotMgr(unsigned count) : slots_(std::make_unique<JwSlotObj[]>(count)), count_(count) {
    for (unsigned i = 0; i < count; ++i) {
        slots_[i].id_.vSetIndex(i);
        slots_[i].vSetThreadMgr(this);
    }
}

bool JwSlotMgr::bAllocateSlot(JwSlotId& id) {
    std::lock_guard lock(mutex_);
    for (unsigned i = 0; i < count_; ++i) {
        if (slots_[i].bIsSlotInUse()) continue;
        slots_[i].vSetSlotInUse(true);
        id = slots_[i].id_;
        return true;
    }
    return false;
}

void JwSlotMgr::vFreeSlot(const JwSlotId& id) {
    std::lock_guard lock(mutex_);
    if (id.unGetIndex() < count_) slots_[id.unGetIndex()].vSetSlotInUse(false);
}

bool JwSlotMgr::bIsValidSlotID(const JwSlotId& id) const {
    return id.unGetIndex() < count_ && slots_[id.unGetIndex()].id_ == id &&
           slots_[id.unGetIndex()].bIsSlotInUse();
}

bool JwSlotMgr::bSendRequest(const JwSlotId& id, std::unique_ptr<JwQItem>& request) {
    std::lock_guard lock(mutex_);
    if (!request || !bIsValidSlotID(id)) return false;
    slots_[id.unGetIndex()].queue_.vPutRequest(std::move(request));
    return true;
}

JwSlotObj* JwSlotMgr::pstGetSlotObj(const JwSlotId& id) {
    return id.unGetIndex() < count_ ? &slots_[id.unGetIndex()] : nullptr;
}

void JwSlotMgr::vSetODBCString(const std::string& connect) {
    std::lock_guard lock(mutex_);
    std::lock_guard text(odbc_mutex);
    odbc_string = connect;
}

JwRequest::JwRequest(const JwSlotId& sender, std::unique_ptr<JwIPCMsgHeader> message,
                     RequestType type)
    : sender_(sender), type_(type), message_(std::move(message)) {}

JwRequest::~JwRequest() = default;

long JwRequest::lGetRoutingData() const { return message_ ? message_->lGetRoutingData() : 0; }
