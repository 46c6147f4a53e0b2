#pragma once
// A relay joins one TCP connection to the worker slots on a thread of its own: each IPC frame
// that arrives becomes a request in the target slot's queue, and each request a worker puts in
// the relay's own slot goes out as a frame. A router is a relay whose connection serves many
// workers: it remembers by routing data which slot sent each request and hands the answer back
// to it; unanswered records expire.
//
// After bRun the thread owns the relay and deletes it when it ends (stop event, a connection
// lost for good, a failed wait); the creator does not touch it again.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>

#include "jw_log.h"
#include "jw_slots.h"
#include "jw_talking_socket.h"
#include "win32/events.h"

class JwRelay {
  public:
    static constexpr unsigned kReconnect = 1;
    static constexpr unsigned long kBufferSize = 400;

    // An accepted connection.
    JwRelay(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
            win32::Event* stop, int socket, const JwSlotId& target);
    // A connection to the host, made when the thread starts (with the reconnect option).
    JwRelay(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
            win32::Event* stop, const std::string& host, std::uint16_t port,
            const JwSlotId& target);
    virtual ~JwRelay();
    JwRelay(const JwRelay&) = delete;
    JwRelay& operator=(const JwRelay&) = delete;

    bool bRun();
    void vSetOptions(unsigned options) { options_ = options; }
    void vSetWaitInterval(std::int64_t ms) { wait_ms_ = ms; }
    void vSetSockEstabWaitInterval(std::int64_t ms) { connect_wait_ms_ = ms; }
    // Signalled once the thread has deleted the relay, for a creator that must outlast it.
    void vSetEndedEvent(win32::Event* ended) { ended_ = ended; }

  protected:
    virtual void vPreForwardRequestToQ() {}
    virtual void vPreForwardRequestToSocket() {}
    virtual void vPeriodicProcessing() {}
    // A message read from a received payload, or null.
    virtual std::unique_ptr<JwIPCMsgHeader> pstCreateIPCMsg(std::istream& in) = 0;

    bool bEstablishSocketConn();
    void vHandleSocketEvent();
    void vHandleQEvent();
    bool bGetSocketRequest();
    bool bGetQRequest();
    bool bForwardRequestToQ();
    bool bForwardRequestToSocket();

    JwLog log_;
    JwSlotMgr* manager_;
    JwSlotId own_;
    JwSlotId target_;
    JwTalkingSocket socket_;
    std::string host_;
    std::uint16_t port_ = 0;
    win32::Event* stop_;
    win32::Event terminate_{true, false};
    win32::Event socket_event_{false, false};
    JwQ* queue_ = nullptr;
    unsigned options_ = 0;
    std::unique_ptr<JwRequest> current_;
    char buffer_[kBufferSize];
    std::string slot_text_;
    std::int64_t wait_ms_ = win32::kInfinite;
    std::int64_t connect_wait_ms_ = 5000;
    win32::Event* ended_ = nullptr;

  private:
    void vInitMembers(const char* key);
    void vThreadRun();
};

class JwRouter : public JwRelay {
  public:
    struct RoutingData {
        JwSlotId slot;
        std::int64_t expiry;  // seconds on the platform clock
    };

    JwRouter(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
             win32::Event* stop, int socket, const JwSlotId& target);
    JwRouter(const char* log_name, const char* key, const JwSlotId& own, JwSlotMgr* manager,
             win32::Event* stop, const std::string& host, std::uint16_t port,
             const JwSlotId& target);
    void vSetSecondsToKeepRequests(unsigned seconds) { keep_seconds_ = seconds; }

  protected:
    void vPreForwardRequestToQ() override;
    void vPreForwardRequestToSocket() override;
    void vPeriodicProcessing() override;

  private:
    std::map<long, RoutingData> routes_;
    unsigned keep_seconds_ = 30;
};
