#pragma once
// CGI programs served over HTTP on loopback: each request to a program's path runs the program
// with the CGI/1.1 environment and the request body on its standard input, and its standard
// output ("Status:" line, headers, empty line, body) becomes the HTTP response.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// One request as the host hands it to a program.
struct CgiRequest {
    std::string method;
    std::string scriptName;  // the program's path
    std::string pathInfo;    // what follows it in the URL
    std::string query;       // the raw text after "?"
    std::map<std::string, std::string> headers;  // names in lower case
    std::vector<std::pair<std::string, std::string>> rawHeaders;  // as received, in order
    std::string body;
    std::string remoteAddr;
    std::uint16_t serverPort = 0;
    std::string serverSoftware;
};

// The CGI variables of the request (NAME=value texts), without the ones it leaves unset.
std::vector<std::string> CgiEnvironment(const CgiRequest& request);

struct CgiResponse {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;  // as written, less Status
    std::string body;
};
// A program's output. false when its header block does not end: the host answers 500.
bool ParseCgiOutput(std::string_view output, CgiResponse& response);
// The header lines up to the first empty line; bodyStart is where what follows begins. false
// when a line has no colon or no empty line ends them. Content-Length and
// Content-Transfer-Encoding are left out: the host frames the body itself.
bool ParseHeaderBlock(std::string_view text,
                      std::vector<std::pair<std::string, std::string>>& headers,
                      std::size_t& bodyStart);

// Runs the program with the request; false when it cannot be started.
bool RunCgi(const std::string& program, const CgiRequest& request, std::string& output);

class CgiHost {
  public:
    struct Options {
        std::string serverSoftware = "zov-web/1.0";
        // Largest request body taken; a larger one is answered 413 without running anything.
        std::size_t maxBody = std::size_t{16} << 20;
        // PEM texts of the server's key and certificate chain: with both, the host speaks HTTPS.
        std::string tlsKey, tlsCertificate;
        // Connections served at once; a further client waits to be accepted until one ends.
        // 0: $ZOV_WEB_MAX_CONNECTIONS, else as many as the descriptor limit leaves room for
        // (at most 10000; Start raises the soft limit towards the hard one for them).
        unsigned maxConnections = 0;
        // Seconds a connection has to send a request's header block (a TLS handshake included),
        // from its start or from the end of its previous request. 0: $ZOV_WEB_HEADER_TIMEOUT,
        // else 10.
        unsigned headerTimeout = 0;
        // Seconds without a byte in either direction after which a connection is closed; a
        // request that is being answered is not idle. 0: $ZOV_WEB_IDLE_TIMEOUT, else 30.
        unsigned idleTimeout = 0;
    };
    // A request answered inside the host's process (a test peer), with no program run.
    using Handler = std::function<CgiResponse(const CgiRequest&)>;
    CgiHost();
    explicit CgiHost(Options options);
    ~CgiHost();
    CgiHost(const CgiHost&) = delete;
    CgiHost& operator=(const CgiHost&) = delete;

    // Serves the program at the path ("/cgi-bin/x"); more of the URL becomes PATH_INFO.
    void AddProgram(std::string path, std::string program);
    // Serves the handler at the path, as AddProgram does a program.
    void AddHandler(std::string path, Handler handler);
    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool Start(std::uint16_t port = 0);
    void Stop();
    std::uint16_t port() const { return port_; }
    // Connections accepted (each TLS handshake begins one) and requests answered since Start.
    long connections() const;
    long requests() const;
    // The limits in force since Start, with the settings and defaults resolved.
    const Options& options() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

}  // namespace web
