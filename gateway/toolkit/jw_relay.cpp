#include "jw_relay.h"

#include <sstream>
#include <thread>

#include "jw_ipc_msg_header.h"
#include "win32/clock.h"

namespace {

std::int64_t NowSeconds() { return win32::clock::elapsed_ms() / 1000; }

}  // namespace

JwRelay::JwRelay(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
                 win32::Event* stop, int socket, const JwSlotId& target)
    : log_(log_name, static_cast<int>(own.unGetIndex()) + 1, nullptr, 0, 0, JwLog::kEventLog),
      manager_(manager),
      own_(own),
      target_(target),
      socket_(socket, nullptr),
      stop_(stop) {
    vInitMembers(key);
}

JwRelay::JwRelay(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
                 win32::Event* stop, const std::string& host, std::uint16_t port,
                 const JwSlotId& target)
    : log_(log_name, static_cast<int>(own.unGetIndex()) + 1, nullptr, 0, 0, JwLog::kEventLog),
      manager_(manager),
      own_(own),
      target_(target),
      socket_(host, port),
      host_(host),
      port_(port),
      stop_(stop) {
    vInitMembers(key);
}

void JwRelay::vInitMembers(const char* key) {
    socket_.vSetEventHandle(&socket_event_);
    if (JwSlotObj* slot = manager_->pstGetSlotObj(own_)) queue_ = &slot->Queue();
    slot_text_ = std::to_string(own_.unGetIndex() + 1);
    if (key) log_.bSetRegLogGroup(key);
    log_.eWrite(JwLog::kDebug, 0, 551);
}

JwRelay::~JwRelay() {
    socket_.Close();
    manager_->vFreeSlot(own_);
    log_.eWrite(JwLog::kDebug, 0, 552);
}

bool JwRelay::bRun() {
    try {
        std::thread([this] {
            win32::Event* ended = ended_;
            vThreadRun();
            delete this;
            if (ended) ended->Set();
        }).detach();
    } catch (const std::system_error&) {
        char text[512];
        vJwGetLastError("CreateThread", text, 0);
        log_.eWrite(JwLog::kError, 1, 553, text);
        return false;
    }
    log_.eWrite(JwLog::kDebug, 0, 554);
    return true;
}

void JwRelay::vThreadRun() {
    if (!bEstablishSocketConn()) {
        log_.eWrite(JwLog::kError, 2, 555, host_, std::to_string(port_));
        return;
    }
    for (;;) {
        win32::Waitable* handles[] = {stop_, &terminate_, &socket_event_,
                                      queue_ ? &queue_->Event() : &terminate_};
        const int which = win32::wait_for_any(handles, wait_ms_);
        switch (which) {
            case 0:
            case 1:
                return;
            case 2:
                vHandleSocketEvent();
                break;
            case 3:
                vHandleQEvent();
                break;
            case win32::kWaitTimeout:
                vPeriodicProcessing();
                break;
            default: {
                char text[512];
                vJwGetLastError("WaitForMultipleObjects", text, 0);
                log_.eWrite(JwLog::kError, 1, 553, text);
                return;
            }
        }
    }
}

bool JwRelay::bEstablishSocketConn() {
    if (!socket_.IsClosed()) return true;
    bool first = true;
    while (options_ & kReconnect) {
        if (win32::wait_for_one(*stop_, connect_wait_ms_) == win32::kWaitObject0) return false;
        if (first) log_.eWrite(JwLog::kAuditFailure, 0, 556);
        first = false;
        socket_.vSetEventHandle(&socket_event_);
        if (socket_.Open(host_, port_)) {
            socket_.vSetEventHandle(&socket_event_);
            log_.eWrite(JwLog::kAuditSuccess, 0, 557);
            return true;
        }
    }
    return false;
}

bool JwRelay::bGetSocketRequest() {
    unsigned long received = 0;
    const int result = socket_.nReadIPC(buffer_, kBufferSize, received, 10);
    if (result == JwTalkingSocket::kReadDone) {
        const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(buffer_);
        log_.eWriteBinary(JwLog::kDebug, 1, 561, std::span(raw, received),
                          std::to_string(received));
        std::istringstream in(std::string(buffer_, received));
        auto message = pstCreateIPCMsg(in);
        if (!message) {
            log_.eWrite(JwLog::kError, 0, 560);
            return false;
        }
        current_ = std::make_unique<JwRequest>(own_, std::move(message));
        return true;
    }
    // A frame too long or out of step cannot be skipped: the stream would stay misaligned, so
    // the connection goes and, with the reconnect option, a new one is made.
    if (result == JwTalkingSocket::kReadError && !socket_.IsClosed()) {
        log_.eWrite(JwLog::kError, 0, 560);
        socket_.Close();
        socket_.vSetEventHandle(&socket_event_);
    }
    if (socket_.IsClosed() && !bEstablishSocketConn()) terminate_.Set();
    return false;
}

void JwRelay::vHandleSocketEvent() {
    bGetSocketRequest();
    if (!current_) return;
    vPreForwardRequestToQ();
    bForwardRequestToQ();
}

bool JwRelay::bForwardRequestToQ() {
    std::unique_ptr<JwQItem> item = std::move(current_);
    return manager_->bSendRequest(target_, item);  // a refused request is deleted here
}

bool JwRelay::bGetQRequest() {
    current_.reset();
    if (!queue_) return false;
    std::unique_ptr<JwQItem> item = queue_->GetRequest();
    if (auto* request = dynamic_cast<JwRequest*>(item.get())) {
        item.release();
        current_.reset(request);
    }
    return current_ != nullptr;
}

void JwRelay::vHandleQEvent() {
    bGetQRequest();
    vPreForwardRequestToSocket();
    if (!bForwardRequestToSocket()) log_.eWrite(JwLog::kInformation, 0, 558);
}

bool JwRelay::bForwardRequestToSocket() {
    const std::unique_ptr<JwRequest> request = std::move(current_);
    if (!request || !request->Message()) return false;
    std::ostringstream out;
    request->Message()->vWrite(out);
    const std::string bytes = out.str();
    while (manager_->bIsValidSlotID(request->SlotId())) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
        log_.eWriteBinary(JwLog::kDebug, 1, 562, std::span(raw, bytes.size()),
                          std::to_string(bytes.size()));
        if (socket_.bWriteIPC(bytes.data(), bytes.size())) return true;
        if (!bEstablishSocketConn()) {
            terminate_.Set();
            return false;
        }
    }
    return true;  // the sender's slot was freed meanwhile: nobody waits for the answer
}

JwRouter::JwRouter(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
                   win32::Event* stop, int socket, const JwSlotId& target)
    : JwRelay(log_name, key, own, manager, stop, socket, target) {
    wait_ms_ = 5000;
}

JwRouter::JwRouter(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
                   win32::Event* stop, const std::string& host, std::uint16_t port,
                   const JwSlotId& target)
    : JwRelay(log_name, key, own, manager, stop, host, port, target) {
    wait_ms_ = 5000;
}

void JwRouter::vPreForwardRequestToSocket() {
    if (!current_) return;
    routes_[current_->lGetRoutingData()] = {current_->SlotId(), NowSeconds() + keep_seconds_};
}

void JwRouter::vPreForwardRequestToQ() {
    if (!current_) return;
    const long key = current_->lGetRoutingData();
    const auto found = routes_.find(key);
    if (found == routes_.end()) {
        log_.eWrite(JwLog::kAuditFailure, 1, 581, std::to_string(key));
        target_ = NULL_SLOTID;
        return;
    }
    target_ = found->second.slot;
    routes_.erase(found);
}

void JwRouter::vPeriodicProcessing() {
    const std::int64_t now = NowSeconds();
    for (auto it = routes_.begin(); it != routes_.end();) {
        if (it->second.expiry < now) {
            log_.eWrite(JwLog::kAuditFailure, 1, 582, std::to_string(it->first));
            it = routes_.erase(it);
        } else {
            ++it;
        }
    }
}
