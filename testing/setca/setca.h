#pragma once
// A certificate authority stand-in on loopback HTTP: it serves a wake-up message at "/wakeup"
// (its brands, one "X-SET-Brand" line each, and "X-SET-SET-URL" naming its own "/setcert")
// and takes the SET messages posted to "/setcert", answering each with its set reply. It
// records what it got.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "web/cgi_host.h"

namespace setca {

struct Reply {
    int status = 200;
    std::string content_type = "application/set-registration";  // empty: no such header
    std::string body = "setca reply";
};

struct Received {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::string body;
};

class SetCa {
  public:
    SetCa();
    ~SetCa();
    SetCa(const SetCa&) = delete;
    SetCa& operator=(const SetCa&) = delete;

    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool Start(std::uint16_t port = 0);
    std::uint16_t port() const { return host_.port(); }
    std::string wakeup_address() const;
    std::string set_address() const;

    // What the wake-up message names; an empty SET address means its own "/setcert".
    void SetWakeup(std::vector<std::string> brands, std::string set_address = {});
    // The wake-up message as served.
    std::string WakeupMessage() const;
    void SetReply(Reply reply);
    std::vector<Received> received() const;

  private:
    web::CgiResponse Answer(const web::CgiRequest& request, bool wakeup);
    web::CgiHost host_;
    mutable std::mutex lock_;
    std::vector<std::string> brands_{"Atlas", "Borealis"};
    std::string set_address_;
    Reply reply_;
    std::vector<Received> received_;
};

}  // namespace setca
