#pragma once
// HTTP and HTTPS requests from a client program: one session keeps its connection between the
// sends of one exchange, follows no redirect by itself and never asks anyone anything. Failures
// come back as the Internet client's error numbers (below), which callers keep as their own codes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// Error numbers of a send; 0 is success.
enum : std::uint32_t {
    kErrorTimeout = 12002,
    kErrorInternal = 12004,
    kErrorInvalidUrl = 12005,
    kErrorUnrecognizedScheme = 12006,
    kErrorNameNotResolved = 12007,
    kErrorCannotConnect = 12029,
    kErrorConnectionReset = 12031,
    kErrorCertDateInvalid = 12037,
    kErrorCertNameInvalid = 12038,
    kErrorInvalidCa = 12045,
    kErrorInvalidServerResponse = 12152,
    kErrorInvalidHeader = 12153,
    kErrorSecureChannel = 12157,
};

// The description of an error number, as every client line reports it; empty for one outside
// the table.
std::string ErrorText(std::uint32_t error);

// Certificate problems a request may pass over, one flag each.
enum : std::uint32_t {
    kIgnoreUnknownCa = 0x100,
    kIgnoreCertNameInvalid = 0x1000,
    kIgnoreCertDateInvalid = 0x2000,
};
// The flag that passes over the problem an error number reports; 0 for any other number.
std::uint32_t IgnoreFlagFor(std::uint32_t error);

// The file of trusted certificate authorities: the one set_ca_file gave, else $ZOV_HTTP_CA_FILE,
// else empty (the system's own store).
std::string ca_file();
void set_ca_file(std::string path);

struct Url {
    std::string scheme, host, path;  // path from its "/", query included
    std::uint16_t port = 0;
};
// "scheme://host[:port][/path]" with http or https; false for anything else.
bool SplitUrl(std::string_view text, Url& url);

// How a request reaches its server: the system's configured way (the proxy environment), straight,
// or through the proxy "host:port".
enum class Access { kDefault, kDirect, kProxy };

struct Request {
    std::string method = "POST";
    std::string url;
    std::vector<std::string> headers;  // "Name: value", sent in place of the library's own
    std::string body;
    std::uint32_t securityFlags = 0;  // problems passed over
    std::string username, password;   // the server's credentials (Basic), when set
    std::string proxyUsername, proxyPassword;
    long connectTimeoutSeconds = 30, timeoutSeconds = 120;
    Access access = Access::kDefault;
    std::string proxy;  // "host:port" for Access::kProxy
    std::string agent;  // the User-Agent when the headers name none
    // Body bytes kept of the response; the rest is read and dropped. 0 keeps all.
    std::size_t maxBody = 0;
    // A body longer than maxBody ends the send with kErrorInvalidServerResponse instead of
    // being read to its end.
    bool refuseLongerBody = false;
};
struct Response {
    long status = 0;
    std::string headers;  // raw, as received
    std::string body;
};

// A session holds one connection for the sends that use it; not shared between threads.
class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // False when the client library could not start one.
    bool ok() const;
    // 0, or the error number of what went wrong; the response holds what arrived.
    std::uint32_t Send(const Request& request, Response& response);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The value of the first header of that name (any case) in a raw header block, without its line
// end; false when there is none.
bool FindHeader(std::string_view headers, std::string_view name, std::string& value);

}  // namespace http
