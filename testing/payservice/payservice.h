#pragma once
// A stand-in for the card payment service on loopback HTTPS: it takes the form posted to
// "/cgi-bin/cardin.cgi[/merchant]", checks the merchant and consumer blocks' signatures with
// the merchant's secret, and answers as it is told. It records what it got, with card numbers
// masked, and counts connections (one per TLS handshake begun) and requests.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "web/cgi_host.h"

namespace payservice {

// The server certificate it shows, from testing/setpki.
enum class Certificate { kValid, kWrongName, kExpired };

// How it answers.
struct Answer {
    enum Kind { kProof, kText, kRedirect, kUnauthorized, kServerError } kind = kProof;
    // kProof: the pairs sent on success ("pop.status=success" and these); kText, kServerError:
    // the body; kRedirect: the location; kUnauthorized: "user:password" it accepts.
    std::string text = "pop.auth-code=AB1234";
    // kProof: refuse every payment ("pop.status=failure").
    bool refuse = false;
};

struct Received {
    std::string path;
    std::vector<std::string> headers;  // "Name: value" as sent
    std::string body;                  // card numbers masked
    bool moSigned = false, cpiSigned = false;
};

// The signature of the pairs whose names start with prefix + ".": base64 of MD5 over the secret,
// the values sorted by name then value, and the secret, with white space removed.
std::string Signature(const std::vector<std::pair<std::string, std::string>>& pairs,
                      const std::string& prefix, const std::string& secret);

class PayService {
  public:
    // PEM texts of the certificate's key and chain; false when they cannot be read.
    static bool LoadCertificate(Certificate certificate, std::string& key, std::string& chain);

    PayService(std::string secret, Certificate certificate);
    // Listens on 127.0.0.1 (port 0: any free one).
    bool Start(std::uint16_t port = 0);
    std::uint16_t port() const { return host_->port(); }
    void SetAnswer(Answer answer);
    std::vector<Received> received() const;
    long handshakes() const { return host_->connections(); }
    long requests() const { return host_->requests(); }
    // Another path answered as the main one is (a redirect's target).
    void AddPath(const std::string& path);

  private:
    web::CgiResponse Handle(const web::CgiRequest& request);

    std::string secret_;
    std::unique_ptr<web::CgiHost> host_;
    mutable std::mutex mutex_;
    Answer answer_;
    std::vector<Received> received_;
};

}  // namespace payservice
