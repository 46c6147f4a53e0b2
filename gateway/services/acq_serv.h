#pragma once
// AcqServ, the acquirer side's payment service: one SET message per connection, in an IPC frame
// carrying the payment-service message, answered through the acquirer program and the exchange
// files "mer.acq" and "acq.mer".
#include <mutex>
#include <string>

#include "jw_talking_socket.h"
#include "msg_hand.h"
#include "service_shell.h"

namespace acqserv {

// The most an answer file may hold: what one reply frame carries besides the message's fields.
inline constexpr std::size_t kMaxAnswer = 99999 - 30;

struct ExchangePaths {
    std::string folder;    // "%s\vostrane\msgs\", kept as the program is told it
    std::string request;   // mer.acq, mapped
    std::string answer;    // acq.mer, mapped
    std::string program;   // the acquirer program, mapped
};
// From the environment's SystemDrive.
ExchangePaths StubPaths();

class CAcqServService : public gwsvc::ShellService {
  public:
    explicit CAcqServService(JwLog* log);

    // The exchange with the acquirer program: the SET message to the request file, the program
    // run with its PIN on standard input, the answer file read whole. One at a time.
    std::string StubExchange(const std::string& set_message, JwLog& log);
    // One request read from the socket and answered.
    void vHandleRequest(JwTalkingSocket& socket, JwLog& log, const std::string& name);

  protected:
    bool bReadSettings(gwsvc::ShellSettings& shell) override;
    bool bStartUp() override;
    void vShutDown() override;
    unsigned nConnectionThread(gwsvc::ConnSlot& slot) override;

  private:
    std::int64_t accept_timeout_ = 0;
    std::string acquirer_pin_;  // in memory only
    Toolkit toolkit_;
    std::mutex exchange_;
};

}  // namespace acqserv
