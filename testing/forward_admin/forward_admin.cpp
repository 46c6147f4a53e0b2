// forward-admin [--host H] [--port P] [--user U] [--version N] [--logon-type N] [HEX ...]
// Stands in for the administrator's program on a server's admin port: sends the hello (the
// password from FORWARD_ADMIN_PASSWORD, never an argument) and prints its reply's body in hex,
// then sends each HEX as one request body and prints each reply's body in hex, a line each, or
// "closed" once the server closed the connection.
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/admin_message.h"

namespace {

constexpr char kUsage[] =
    "usage: forward-admin [--host H] [--port P] [--user U] [--version N] [--logon-type N] "
    "[HEX ...]\n";
// A server that never answers must not hold a run for ever.
constexpr int kReplySeconds = 60;

int Usage(const char* why) {
    std::fprintf(stderr, "forward-admin: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

std::optional<long> Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (*end) return std::nullopt;
    return n;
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
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// One frame out, one back; false once the connection is gone.
bool Exchange(fwd::CStreamSocket& socket, bool& open, const fwd::Bytes& body) {
    std::optional<fwd::Bytes> reply;
    if (open && socket.SendFrame(body) == 0) reply = socket.ReceiveFrame();
    open = reply.has_value();
    std::printf("%s\n", open ? ToHex(*reply).c_str() : "closed");
    return open;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", user;
    if (const char* login = std::getenv("USER")) user = login;
    long port = fwd::kDefaultAdminPort, version = 0, logon_type = 0;
    int a = 1;
    for (; a < argc && std::string_view(argv[a]).starts_with("--"); ++a) {
        const std::string_view option = argv[a];
        if (a + 1 >= argc) return Usage("an option without its value");
        const std::string_view value = argv[++a];
        const auto n = Number(value);
        if (option == "--host") {
            host = value;
        } else if (option == "--user") {
            user = value;
        } else if (option == "--port") {
            if (!n || *n <= 0 || *n > 65535) return Usage("--port takes a port number");
            port = *n;
        } else if (option == "--version") {
            if (!n) return Usage("--version takes a number");
            version = *n;
        } else if (option == "--logon-type") {
            if (!n || *n < 0 || *n > 255) return Usage("--logon-type takes a byte");
            logon_type = *n;
        } else {
            return Usage("unknown option");
        }
    }
    std::vector<fwd::Bytes> requests;
    for (; a < argc; ++a) {
        auto body = FromHex(argv[a]);
        if (!body) return Usage("a request is hex digits, two per byte");
        requests.push_back(std::move(*body));
    }
    const char* password = std::getenv("FORWARD_ADMIN_PASSWORD");
    fwd::CStreamSocket socket;
    socket.SetTimeout(kReplySeconds * 1000);
    if (socket.Connect(host, static_cast<int>(port)) < 0) {
        std::fprintf(stderr, "forward-admin: cannot connect to %s:%ld (error %d)\n", host.c_str(),
                     port, socket.LastError());
        return 1;
    }
    timeval limit{kReplySeconds, 0};
    ::setsockopt(socket.handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    bool open = true;
    Exchange(socket, open,
             fwd::BuildAdminHello(static_cast<std::int32_t>(version),
                                  static_cast<std::uint8_t>(logon_type), user,
                                  password ? password : ""));
    for (const fwd::Bytes& request : requests) Exchange(socket, open, request);
    std::fflush(stdout);
    socket.Close();
    return 0;
}
