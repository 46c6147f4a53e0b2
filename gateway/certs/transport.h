#pragma once
// The certificate manager's SET message transport: posts a message over HTTP (straight or
// through a proxy), writes it to a file, or hands it to the local acquirer kit ("odbc"); the same
// transport fetches wake-up messages with a GET.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace certs {

class RoleContext;

// Service types of a target's prefix.
inline constexpr int kServiceFtp = 1, kServiceGopher = 2, kServiceHttp = 3, kServiceFile = 0x1001;

// 1 when the text (after leading white space) starts with a known prefix, else 0. A file target
// has an empty server, port 0 and the path as object; others split "server[:port][/object]".
int ParseTargetUrl(std::string_view text, int& service, std::string& server, std::string& object,
                   int& port);

// The HTTP header block of a message: the payment block for a PCertReq (type 18), else the
// registration block with the content type.
std::string HeaderBlock(int message_type, const std::string& content_type, std::size_t length);

// Whether the lower-cased response headers carry a content type.
bool HasContentType(std::string_view lower_headers);

struct ProxySettings {
    std::string address, port;
    int connect = -1;  // 1 through the proxy, 0 straight, anything else the system's way
};

// Where a reply goes: the buffer's size is the most taken, `length` the count received.
struct ReplyBuffer {
    std::span<std::uint8_t> data;
    std::size_t length = 0;
};

class Transport {
  public:
    enum Verb { kPost = 0, kGet = 1 };

    // 1 on success, 0 on failure; log lines go to the current context.
    int SendSetMessage(std::string_view target, std::span<const std::uint8_t> message,
                       ReplyBuffer* reply, int verb);

    void set_proxy(ProxySettings settings);
    ProxySettings proxy() const;

    // 1 while a request sequence or an exchange runs.
    std::atomic<int> busy{0};
    // The document's current context: its log and its content type.
    std::function<RoleContext*()> current;
    // The target "odbc": the acquirer's kit processes the message, its reply goes to the shared
    // reply buffer; 0 when processed. Without it the target fails.
    std::function<int(std::span<const std::uint8_t>)> local_acquirer;
    std::string agent = "certdesk";
    long timeout_seconds = 120;

  private:
    void Log(const std::string& text);
    int SendHttp(const std::string& server, const std::string& object, int port,
                 std::span<const std::uint8_t> message, int message_type, ReplyBuffer* reply,
                 int verb);
    mutable std::mutex proxy_lock_;
    ProxySettings proxy_;
};

}  // namespace certs
