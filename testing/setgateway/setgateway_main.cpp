// zov-setgateway: a simulated payment gateway interface for the merchant service. It reads each
// 52 the service sends, answers the SET message in it in the gateway role of the kit and sends
// the answer back as a 53. One line per frame on standard output (never a card number).
//
//   zov-setgateway [--port N] [--pki DIR] [--silent] [--late MS] [--approval-code CODE]
//                  [--repeat-cap-rrpid] [--batch-error N]
//
// --port 0 (the default) takes a free port; "zov-setgateway ready on port N" tells which.
// --silent reads and never answers; --late waits MS milliseconds before each answer.
#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "gateway_link.h"
#include "jw_listening_socket.h"
#include "win32/clock.h"

namespace {

volatile sig_atomic_t stopping = 0;

struct Settings {
    std::uint16_t port = 0;
    std::string pki = SETPKI_DIR;
    bool silent = false;
    long late_ms = 0;
    setkit::GatewayOptions options;
};

const char* KindName(int kind) {
    switch (kind) {
        case setkit::kAuthReq: return "AuthReq";
        case setkit::kAuthRes: return "AuthRes";
        case setkit::kCapReq: return "CapReq";
        case setkit::kCapRes: return "CapRes";
        case setkit::kBatchAdminReq: return "BatchAdminReq";
        case setkit::kBatchAdminRes: return "BatchAdminRes";
        case setkit::kError: return "Error";
        case 0: return "-";
        default: return "other";
    }
}

bool Number(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text && !*end && value >= low && value <= high;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        long value = 0;
        if (arg == "--port" && has_value && Number(argv[i + 1], 0, 65535, value)) {
            settings.port = static_cast<std::uint16_t>(value);
            ++i;
        } else if (arg == "--pki" && has_value) {
            settings.pki = argv[++i];
        } else if (arg == "--silent") {
            settings.silent = true;
        } else if (arg == "--late" && has_value && Number(argv[i + 1], 0, 3600000, value)) {
            settings.late_ms = value;
            ++i;
        } else if (arg == "--approval-code" && has_value) {
            settings.options.approval_code = argv[++i];
        } else if (arg == "--repeat-cap-rrpid") {
            settings.options.repeat_cap_rrpid = true;
        } else if (arg == "--batch-error" && has_value &&
                   Number(argv[i + 1], 1, 2147483647L, value)) {
            settings.options.batch_error = static_cast<std::int32_t>(value);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// One merchant-service connection: every frame on it answered in turn until it closes.
void Serve(int accepted, const Settings& settings, setkit::GatewayRole& role, std::mutex& lock) {
    JwTalkingSocket socket(accepted, nullptr);
    for (;;) {
        setgateway::Request request;
        const int read = setgateway::ReadRequest(socket, 3600, request);
        if (read != JwTalkingSocket::kReadDone) break;
        std::vector<std::uint8_t> answer;
        setkit::GatewayOutcome outcome;
        bool answered = false;
        if (request.type == 52) {
            std::lock_guard<std::mutex> hold(lock);
            answered = role.Answer(
                {reinterpret_cast<const std::uint8_t*>(request.set_message.data()),
                 request.set_message.size()},
                answer, settings.options, &outcome);
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            std::printf("%u bin=%s %s -> %s code=%d batch=%d error=%d%s%s\n", request.type,
                        request.bin.c_str(), KindName(outcome.kind),
                        settings.silent ? "silence" : KindName(outcome.answer_kind), outcome.code,
                        outcome.batch_number, outcome.error, outcome.reason.empty() ? "" : " ",
                        outcome.reason.c_str());
            std::fflush(stdout);
        }
        if (settings.silent || !answered) continue;
        if (settings.late_ms > 0) win32::clock::sleep_ms(settings.late_ms);
        if (!setgateway::WriteAnswer(socket, answer)) break;
    }
    socket.Close();
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArguments(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: %s [--port N] [--pki DIR] [--silent] [--late MS] "
                     "[--approval-code CODE] [--repeat-cap-rrpid] [--batch-error N]\n",
                     argv[0]);
        return 2;
    }
    setkit::GatewayIdentity identity;
    std::string error;
    if (!setgateway::LoadIdentity(settings.pki, identity, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    JwListeningSocket listener;
    if (!listener.Open("127.0.0.1", settings.port)) {
        std::fprintf(stderr, "cannot listen on port %u\n", settings.port);
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = [](int) { stopping = 1; };
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    setkit::MemoryGatewayBook book;
    setkit::GatewayRole role(identity, book);
    std::mutex lock;
    std::printf("zov-setgateway ready on port %u\n", listener.GetPort());
    std::fflush(stdout);
    while (!stopping) {
        pollfd waiting{listener.sGetSockID(), POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0) continue;
        const int accepted = listener.Accept();
        if (accepted < 0) continue;
        std::thread(Serve, accepted, std::cref(settings), std::ref(role), std::ref(lock)).detach();
    }
    // Connections may still be served: end without tearing down what they use.
    std::fflush(stdout);
    std::_Exit(0);
}
