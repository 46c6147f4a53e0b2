#pragma once
// FrontServ, the gateway's front door for SET traffic over TCP: parties exchange MIME-framed
// "set-payment" and "set-transport" messages with it; each SET message goes on a thread of its
// own to the payment service over a new connection, and its answer comes back to the party
// tagged with the request's msg-tag. Three timers govern a connection: accept, inactivity and
// closing.
#include <memory>
#include <string>
#include <vector>

#include "jw_talking_socket.h"
#include "mime_frame.h"
#include "service_shell.h"

namespace frontserv {

inline constexpr const char* kServiceKey = "SOFTWARE\\Vostrane\\QVN\\FrontServ\\CurrentVersion";

struct PaymentService {
    std::string host;
    std::int64_t port = 0;
    std::int64_t timeout_seconds = 0;
    std::int64_t max_response = 0;
    bool loopback = false;
};

struct Settings {
    std::int64_t max_messages = 0;
    std::int64_t accept_timeout = 0;
    std::int64_t inactivity_timeout = 0;
    std::int64_t close_timeout = 0;
    std::string greeting;
    PaymentService payment;
};

struct CFrontMsgSlot {
    int index = 0;
    std::string name;
    PaymentService payment;
    std::unique_ptr<JwLog> log;
    std::string msg_tag;
    win32::Event start_event{false, false};
    std::string request;
    std::string answer;
    bool busy = false;
    std::unique_ptr<win32::Thread> thread;  // last: joined first
};

// One SET message through the payment service: its answer, empty when there is none.
std::string AskPaymentService(const PaymentService& payment, const std::string& set_message,
                              JwLog& log);

class CFrontServService : public gwsvc::ShellService {
  public:
    explicit CFrontServService(JwLog* log);

  protected:
    bool bReadSettings(gwsvc::ShellSettings& shell) override;
    void vAfterAcceptLoop() override;
    unsigned nConnectionThread(gwsvc::ConnSlot& slot) override;

  private:
    friend class Connection;
    Settings settings_;
};

}  // namespace frontserv
