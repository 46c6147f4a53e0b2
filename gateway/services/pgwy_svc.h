#pragma once
// PgwySvc, the gateway interface service: the merchant service's type 52 requests carried to
// the acquirers' gateways, over a TCP connection with greeting, authentication and MIME framing
// or through the HTTP helper program, and answered as type 53. Every connection and timer runs
// on the service thread; only the HTTP helper has threads of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jw_listening_socket.h"
#include "jw_log.h"
#include "jw_service.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"
#include "odbc/database.h"
#include "odbc/recordset.h"
#include "service_shell.h"
#include "win32/events.h"

namespace pgwy {

inline constexpr const char* kServiceKey = "SOFTWARE\\Vostrane\\JLT\\PGWY\\CurrentVersion";
inline constexpr const char* kAcquirersKey =
    "SOFTWARE\\Vostrane\\JLT\\PGWY\\CurrentVersion\\Acquirers";

struct Settings {
    std::string sql;  // never logged
    std::int64_t port = 0, outgoing = 0, incoming = 0, greeting_timeout = 0,
                 authenticating_timeout = 0, closing_timeout = 0, max_seconds = 0,
                 max_retries = 0, read_timeout = 0, retry_timeout = 0;
    gwsvc::PeerPolicy peers;
};

// The authentication response to a challenge: HMAC-SHA-256 under the secret, in lower-case
// hexadecimal.
std::string AuthenticationResponse(const std::string& secret, const std::string& challenge);
// A line of an acquirer gateway before MIME: "+OK|" text ["|" challenge] or "-ERR|" reason,
// the prefixes in any case, each part at most 500 characters and without its line end.
struct GatewayLine {
    enum Kind { kOk, kError, kOther } kind = kOther;
    std::string text;       // the greeting or reply text, or the reason
    std::string challenge;  // after the second "|" of a greeting
};
GatewayLine ParseGatewayLine(const std::string& line);

// The next msg-tag after `tag`: 1 ... 9999, then 1.
int NextMsgTag(int tag);

class CPgwyObjectTable;

class CPgwyObject {
  public:
    enum Kind { kListener = 0, kOutgoing = 1, kHttpHelper = 2, kIncoming = 3 };
    CPgwyObject(CPgwyObjectTable& table, int slot, Kind kind);
    virtual ~CPgwyObject() = default;
    virtual win32::Waitable* WaitHandle() = 0;
    virtual void Handle(bool from_timer) = 0;
    // Bytes already read that hold a further message: handled without a wait.
    virtual bool HasPending() const { return false; }
    win32::WaitableTimer& Timer() { return timer_; }
    void ArmTimer(std::int64_t seconds);
    void CancelTimer();
    int Slot() const { return slot_; }
    const std::string& Name() const { return name_; }
    Kind GetKind() const { return kind_; }

  protected:
    CPgwyObjectTable& table_;
    JwLog& log_;
    int slot_;
    std::string name_;
    Kind kind_;
    win32::WaitableTimer timer_{false};
    bool timer_pending_ = false;
};

class CPgwyService : public JwService {
  public:
    explicit CPgwyService(JwLog* log);
    bool bDoWork() override;
    gwsvc::ListenNotice& Listening() { return listening_; }

  private:
    gwsvc::ListenNotice listening_;
};

}  // namespace pgwy
