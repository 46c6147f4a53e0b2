#pragma once
// A certificate authority stand-in on loopback HTTP: it serves a wake-up message at "/wakeup"
// (its brands, one "X-SET-Brand" line each, and "X-SET-SET-URL" naming its own "/setcert")
// and takes the SET messages posted to "/setcert", answering each with its set reply. It
// records what it got. Once its authority is loaded (the test certificate set's CA keys) and no
// fixed reply is set, it answers the certificate messages as a certificate authority and a
// payment gateway: CardCInitRes, RegFormRes and Me-AqCInitRes with a form of three fields, and
// CertRes with certificates it issues; PCertRes with the gateway's certificates.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "setkit/cert_messages.h"
#include "web/cgi_host.h"

namespace setca {

struct Reply {
    int status = 200;
    std::string content_type = "application/set-registration";  // empty: no such header
    std::string body = "setca reply";
};

// The registration form the authority hands out.
inline const std::vector<std::string> kFormFields = {"Name on card", "Billing address",
                                                     "Postal code"};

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
    // A fixed reply to every post, in place of the authority's answers.
    void SetReply(Reply reply);
    // Reads the CA keys and certificates of the test set in `directory`; false when one is
    // missing.
    bool LoadAuthority(const std::string& directory);
    // The authority's answer to a posted message; false when it is none it takes (or no
    // authority is loaded).
    bool Respond(const std::string& posted, std::string& answer);
    std::vector<Received> received() const;

  private:
    web::CgiResponse Answer(const web::CgiRequest& request, bool wakeup);
    struct Party {
        setkit::certmsg::Bytes key, certificate, template_certificate;
    };
    struct Pending {
        setkit::certmsg::Bytes lid_ca, chall_ca;
        int request_type = 1;
        int entity = 1;  // 1 cardholder, else as the Me-AqCInitReq said
    };
    web::CgiHost host_;
    mutable std::mutex lock_;
    std::vector<std::string> brands_{"Atlas", "Borealis"};
    std::string set_address_;
    Reply reply_;
    bool fixed_ = false, authority_ = false;
    setkit::certmsg::Bytes root_, brand_ca_, geo_ca_;
    Party cardholder_ca_, merchant_ca_, gateway_ca_, gateway_;
    std::vector<std::pair<setkit::certmsg::Bytes, Pending>> pending_;  // by the requester's LID
    std::vector<setkit::certmsg::Bytes> issued_;
    std::vector<Received> received_;
};

}  // namespace setca
