#include "certs/transport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "certs/document.h"
#include "certs/renderers.h"
#include "http/http.h"
#include "setkit/desk_kit.h"

namespace certs {
namespace {

bool Space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view text) {
    while (!text.empty() && Space(text.front())) text.remove_prefix(1);
    return text;
}

std::string Format(const char* format, const std::string& text) {
    char line[1100];
    std::snprintf(line, sizeof line, format, text.substr(0, 1024).c_str());
    return line;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int ParseTargetUrl(std::string_view text, int& service, std::string& server, std::string& object,
                   int& port) {
    static constexpr struct {
        std::string_view prefix;
        int service;
    } kPrefixes[] = {
        {"ftp://", kServiceFtp},  {"http://", kServiceHttp},    {"gopher://", kServiceGopher},
        {"shttp://", kServiceHttp}, {"file://", kServiceFile},  {"mailto://", 0x1002},
        {"news://", 0x1005},      {"nntp://", 0x1006},          {"telnet://", 0x1008},
        {"wais://", 0x1009},      {"mid://", 0x1003},           {"cid://", 0x1004},
        {"prospero://", 0x1007},  {"afs://", 0x100A},
    };
    text = SkipSpace(text);
    if (text.empty()) return 0;
    const auto* match = std::find_if(std::begin(kPrefixes), std::end(kPrefixes),
                                     [&](const auto& p) { return text.starts_with(p.prefix); });
    if (match == std::end(kPrefixes)) return 0;
    text.remove_prefix(match->prefix.size());
    service = match->service;
    if (service == kServiceFile) {
        port = 0;
        server.clear();
        object = std::string(text);
        return 1;
    }
    const std::size_t slash = text.find('/');
    std::string_view host = text.substr(0, slash);
    object = slash == std::string_view::npos ? std::string() : std::string(text.substr(slash));
    port = 0;
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view digits = host.substr(colon + 1);
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        port = error == std::errc() && value > 0 ? value : 0;
        (void)end;
        host = host.substr(0, colon);
    }
    server = std::string(host);
    return 1;
}

std::string HeaderBlock(int message_type, const std::string& content_type, std::size_t length) {
    const std::string count = std::to_string(length);
    if (message_type == 18)
        return "Content-Type: application/set-payment\r\nContent-transfer-encoding: binary\r\n"
               "Content-Length: " +
               count + "\r\n\r\n";
    return "User-Agent: RSADSI S/PAY\r\nAccept: text/html, */*\r\nContent-Type: " + content_type +
           "\r\nContent-transfer-encoding: binary\r\nContent-Length: " + count + "\r\n\r\n";
}

bool HasContentType(std::string_view lower_headers) {
    return lower_headers.find("content-type: ") != std::string_view::npos;
}

void Transport::set_proxy(ProxySettings settings) {
    std::lock_guard lock(proxy_lock_);
    proxy_ = std::move(settings);
}

ProxySettings Transport::proxy() const {
    std::lock_guard lock(proxy_lock_);
    return proxy_;
}

void Transport::Log(const std::string& text) {
    if (!current) return;
    if (RoleContext* context = current()) context->LogText(text);
}

int Transport::SendSetMessage(std::string_view target, std::span<const std::uint8_t> message,
                              ReplyBuffer* reply, int verb) {
    if (target == "odbc") return local_acquirer && local_acquirer(message) == 0 ? 1 : 0;
    target = SkipSpace(target);
    int type = -1;
    if (!message.empty()) {
        type = setkit::desk::DecodeWrapper(message);
        if (type >= 0) Log(Format("Sending message %s", SetMessageName(type)));
    }
    int service = 0, port = 0;
    std::string server, object;
    if (!ParseTargetUrl(target, service, server, object, port)) return 0;
    if (service == kServiceHttp) return SendHttp(server, object, port, message, type, reply, verb);
    if (service != kServiceFile) return 0;

    if (verb == kGet && reply) {
        const int fd = ::open(object.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        std::size_t count = 0;
        while (count < reply->data.size()) {
            const ssize_t n = ::read(fd, reply->data.data() + count, reply->data.size() - count);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                return 0;
            }
            if (n == 0) break;
            count += static_cast<std::size_t>(n);
        }
        ::close(fd);
        reply->length = count;
        return 1;
    }
    if (verb == kPost && !message.empty()) {
        // A SET message may carry card data: owner-only.
        const int fd = ::open(object.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return 0;
        const bool written = WriteAll(fd, message);
        return ::close(fd) == 0 && written ? 1 : 0;
    }
    return 1;
}

int Transport::SendHttp(const std::string& server, const std::string& object, int port,
                        std::span<const std::uint8_t> message, int message_type,
                        ReplyBuffer* reply, int verb) {
    RoleContext* context = current ? current() : nullptr;
    const std::string content_type =
        context && !context->content_type.empty() ? context->content_type : "text/plain";
    const std::string block = HeaderBlock(message_type, content_type, message.size());
    Log(block);

    http::Request request;
    request.method = verb == kGet ? "GET" : "POST";
    request.url = "http://" + server + (port ? ":" + std::to_string(port) : "") +
                  (object.empty() ? "/" : object);
    request.agent = agent;
    request.timeoutSeconds = timeout_seconds;
    const ProxySettings settings = proxy();
    if (settings.connect == 1) {
        request.access = http::Access::kProxy;
        request.proxy = settings.address + ":" + settings.port;
    } else if (settings.connect == 0) {
        request.access = http::Access::kDirect;
    }
    if (!message.empty()) {
        std::size_t start = 0;
        for (std::size_t end; (end = block.find("\r\n", start)) != std::string::npos && end > start;
             start = end + 2)
            request.headers.push_back(block.substr(start, end - start));
        request.body.assign(reinterpret_cast<const char*>(message.data()), message.size());
    }
    request.maxBody = reply ? std::max<std::size_t>(reply->data.size(), 1) : 1;
    Log(Format("Connecting to %s.", server));

    busy = 1;
    http::Session session;
    http::Response response;
    const std::uint32_t error = session.Send(request, response);
    if (error != 0) {
        busy = 0;
        Log("Internet error number " + std::to_string(error) + ": " +
            http::ErrorText(error).substr(0, 1024));
        return 0;
    }
    Log("Waiting for reply.");
    std::string lower = response.headers;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::span<const std::uint8_t> body;
    if (reply) {
        reply->length = std::min(response.body.size(), reply->data.size());
        std::memcpy(reply->data.data(), response.body.data(), reply->length);
        body = reply->data.first(reply->length);
    }
    busy = 0;
    if (!HasContentType(lower)) {
        Log("No content type in reply");
        Log(response.headers);
        Log(Printable(body));
        return 0;
    }
    Log(response.headers);
    if (response.status != 200) {
        Log("Bad status returned " + std::to_string(response.status));
        Log(Printable(body));
        return 0;
    }
    if (reply) {
        const int type = setkit::desk::DecodeWrapper(body);
        Log(type >= 0 ? Format("Received message %s.", SetMessageName(type)) : Printable(body));
    }
    Log(Format("Disconnecting from %s.", server));
    return 1;
}

}  // namespace certs
