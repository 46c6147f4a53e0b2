// The simulated PIN pad as a program of its own, for runs outside the tests: it prints the path
// of the line it works (map the engine's pad port to it), acknowledges every frame, sends the
// card once it is put into card-read mode and answers the messages it is given, writes what it
// received and sent to a log, and ends on SIGTERM or SIGINT.
//
//   zov-devicesim [--card MESSAGE] [--after PREFIX REPLY]... [--log FILE]
#include <signal.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "devicesim.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// A log line: control bytes as <NN>, a run of 13 or more digits shown by its first six and last
// four only, as a card number is never written out whole.
std::string Printable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end - i >= 13) {
            out += text.substr(i, 6) + std::string(end - i - 10, '*') + text.substr(end - 4, 4);
            i = end;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < ' ' || c > '~') {
            char code[8];
            std::snprintf(code, sizeof code, "<%02X>", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zov-devicesim [--card MESSAGE] [--after PREFIX REPLY]... [--log FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace sim = zov::devicesim;
    constexpr int kOwnCom = 99;  // a port number of this process only: nobody here opens it
    sim::PadPeer pad(kOwnCom);
    std::FILE* log = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--card" && i + 1 < argc) {
            pad.OnCardRead(argv[++i]);
        } else if (option == "--after" && i + 2 < argc) {
            pad.After(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (option == "--log" && i + 1 < argc) {
            log = std::fopen(argv[++i], "w");
            if (log == nullptr) {
                std::fprintf(stderr, "zov-devicesim: %s: %s\n", argv[i], std::strerror(errno));
                return 1;
            }
        } else {
            return Usage();
        }
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::printf("%s\n", pad.device_path().c_str());
    std::fflush(stdout);
    std::size_t logged = 0;
    while (g_stop == 0) {
        pad.WaitForBytes(200);
        pad.Poll();
        for (; log != nullptr && logged < pad.exchange().size(); ++logged)
            std::fprintf(log, "%s\n", Printable(pad.exchange()[logged]).c_str());
        if (log != nullptr) std::fflush(log);
    }
    if (log != nullptr) std::fclose(log);
    return 0;
}
