// forward-client [--host H] [--port P] [--type 250|230] [--session N] CODE [Field=value ...]
// forward-client [--host H] [--port P] --raw HEX
// Sends one request frame, as the client library does, and prints the reply: ReturnStatus=n
// (99999 when the reply sets none), SessionId=n when it carries one, then Field=value for each
// text it carries (an account number cut to its last 4 digits, no tracks). With --raw the hex is
// the body and the reply's body is printed in hex.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/frame.h"
#include "common/wire_message.h"

namespace {

constexpr char kUsage[] =
    "usage: forward-client [--host H] [--port P] [--type 250|230] [--session N] CODE "
    "[Field=value ...]\n"
    "       forward-client [--host H] [--port P] --raw HEX\n";
// A server that never answers must not hold a run for ever.
constexpr int kReplySeconds = 60;

int Usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "forward-client: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

std::optional<std::int32_t> Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    const long long n = std::strtoll(s.c_str(), &end, 10);
    if (*end || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(n);
}

std::optional<fwd::Bytes> FromHex(std::string_view hex) {
    fwd::Bytes out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return out;
}

std::string ToHex(const fwd::Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

int Connect(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
        timeval limit{kReplySeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    return fd;
}

// One frame out, one frame back.
std::optional<fwd::Bytes> Exchange(int fd, const fwd::Bytes& body) {
    const fwd::Bytes frame = fwd::BuildFrame(body);
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return std::nullopt;
        sent += static_cast<std::size_t>(n);
    }
    fwd::FrameReader reader;
    std::uint8_t buffer[1024];
    while (!reader.ready() && !reader.refused()) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        reader.Feed(std::span(buffer, static_cast<std::size_t>(n)));
    }
    return reader.Take();
}

std::string Printed(fwd::WireField field, const std::string& text) {
    if (field == fwd::WireField::kAccountNumber && text.size() > 4)
        return text.substr(text.size() - 4);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", port = "1530";
    std::int32_t type = fwd::kMessageType25, session = fwd::kNoSession;
    std::optional<fwd::Bytes> raw;
    int a = 1;
    for (; a < argc && std::string_view(argv[a]).starts_with("--"); ++a) {
        const std::string_view option = argv[a];
        if (a + 1 >= argc) return Usage("an option without its value");
        const std::string_view value = argv[++a];
        if (option == "--host") {
            host = value;
        } else if (option == "--port") {
            if (!Number(value) || *Number(value) <= 0) return Usage("--port takes a port number");
            port = value;
        } else if (option == "--type") {
            if (value != "250" && value != "230") return Usage("--type is 250 or 230");
            type = *Number(value);
        } else if (option == "--session") {
            if (!Number(value)) return Usage("--session takes a number");
            session = *Number(value);
        } else if (option == "--raw") {
            raw = FromHex(value);
            if (!raw) return Usage("--raw takes hex digits, two per byte");
        } else {
            return Usage("unknown option");
        }
    }
    fwd::CTransactionPacket request;
    if (!raw) {
        if (a >= argc || !Number(argv[a])) return Usage("a transaction code is needed");
        request.SetMessageType(type);
        request.SetSessionId(session);
        request.SetTransactionCode(*Number(argv[a++]));
        for (; a < argc; ++a) {
            const std::string_view pair = argv[a];
            const std::size_t eq = pair.find('=');
            const int field = fwd::TextFieldIndexOfName(pair.substr(0, eq));
            if (eq == std::string_view::npos || field < 0) return Usage("unknown field");
            request.SetText(field, pair.substr(eq + 1));
        }
        request.Serialize();
    } else if (a != argc) {
        return Usage("--raw takes no code or fields");
    }

    const int fd = Connect(host, port);
    if (fd < 0) {
        std::fprintf(stderr, "forward-client: cannot connect to %s:%s\n", host.c_str(),
                     port.c_str());
        return 1;
    }
    const auto reply = Exchange(fd, raw ? *raw : request.GetBuffer());
    ::close(fd);
    if (!reply) {
        std::fprintf(stderr, "forward-client: no reply frame from %s:%s\n", host.c_str(),
                     port.c_str());
        return 1;
    }
    if (raw) {
        std::printf("%s\n", ToHex(*reply).c_str());
        return 0;
    }
    fwd::CTransactionPacket answer;
    answer.ParseBuffer(*reply);
    std::printf("ReturnStatus=%d\n", answer.GetReturnStatus());
    if (answer.GetSessionId() != fwd::kNoSession)
        std::printf("SessionId=%d\n", answer.GetSessionId());
    const auto& fields = fwd::WireFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto field = static_cast<fwd::WireField>(i);
        const std::string& text = answer.Text(static_cast<int>(i));
        if (text.empty() || field == fwd::WireField::kTrack1Data ||
            field == fwd::WireField::kTrack2Data)
            continue;
        std::printf("%.*s=%s\n", static_cast<int>(fields[i].name.size()), fields[i].name.data(),
                    Printed(field, text).c_str());
    }
    return 0;
}
