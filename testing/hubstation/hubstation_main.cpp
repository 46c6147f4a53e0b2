// orlen-station: a workstation from a chosen loopback address that sends records to a hub and
// prints what comes back, one record a line, with TAB as \t and the end byte as \x1e.
//
//   orlen-station [--from 127.0.0.N] [--port PORT] [--wait MS] RECORD...
//   orlen-station --pipe [NAME] [--wait MS] RECORD...
//
// Each RECORD is sent as given after \t and \x1e (any case) are turned into their bytes; after
// each the replies are read until the hub has been quiet for MS milliseconds (default 1500).
// --pipe sends each record as one message on the hub's named pipe (default "\\.\PIPE\Orlenta");
// an open the hub refuses ends with status 1 and the reason.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "masked_card.h"
#include "pipe/pipe.h"

namespace {

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
            out += '\t';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            out += char(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

void Print(const std::string& bytes) {
    std::string line;
    for (char c : bytes) {
        if (c == '\t') {
            line += "\\t";
        } else if (c == 0x1E) {
            line += "\\x1e";
            std::printf("%s\n", testing_tools::MaskedCardNumbers(line).c_str());
            line.clear();
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            line += hex;
        } else {
            line += c;
        }
    }
    if (!line.empty()) std::printf("%s\n", testing_tools::MaskedCardNumbers(line).c_str());
    std::fflush(stdout);
}

int OverPipe(const std::string& name, int waitMs, const std::vector<std::string>& records) {
    int error = 0;
    auto client = npipe::Client::Open(name, &error);
    if (client == nullptr) {
        std::fprintf(
            stderr, "orlen-station: cannot open the pipe %s: %s\n", name.c_str(),
            error == npipe::kErrorPipeBusy ? "all pipe instances are busy" : "no such pipe");
        return 1;
    }
    for (const std::string& record : records) {
        if (!client->Write(record)) break;
        for (;;) {
            pollfd p{client->fd(), POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0) break;
            const std::optional<std::string> reply = client->Read(65536, 0);
            if (!reply) {
                std::printf("(closed)\n");
                return 0;
            }
            Print(*reply);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string from = "127.0.0.1";
    int port = 54321, waitMs = 1500;
    std::vector<std::string> records;
    std::string pipeName;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pipe") {
            pipeName = "\\\\.\\PIPE\\Orlenta";
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("\\\\", 0) == 0)
                pipeName = argv[++i];
        } else if (arg == "--from" && i + 1 < argc) {
            from = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--wait" && i + 1 < argc) {
            waitMs = std::atoi(argv[++i]);
        } else {
            records.push_back(Unescape(arg));
        }
    }
    if (!pipeName.empty()) return OverPipe(pipeName, waitMs, records);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{}, hub{};
    local.sin_family = hub.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1) {
        std::fprintf(stderr, "orlen-station: not an address: %s\n", from.c_str());
        return 2;
    }
    ::inet_pton(AF_INET, "127.0.0.1", &hub.sin_addr);
    hub.sin_port = htons(std::uint16_t(port));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&hub), sizeof hub) != 0) {
        std::fprintf(stderr, "orlen-station: cannot reach the hub on port %d from %s: %s\n", port,
                     from.c_str(), std::strerror(errno));
        return 1;
    }
    const auto drain = [&] {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0) return true;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                std::printf("(closed)\n");
                return false;
            }
            Print(std::string(buffer, std::size_t(n)));
        }
    };
    for (const std::string& record : records) {
        if (::send(fd, record.data(), record.size(), MSG_NOSIGNAL) < 0) break;
        if (!drain()) break;
    }
    if (records.empty()) drain();
    ::close(fd);
    return 0;
}
