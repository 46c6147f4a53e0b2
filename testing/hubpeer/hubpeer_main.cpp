// orlen-hubpeer [--port N] RULES: a hub stand-in on 127.0.0.1 for the workstation client. It
// prints "port N" once it listens, then its log, lets held actions go on at SIGUSR1 and ends on
// SIGTERM or SIGINT.
#include <signal.h>

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "hub_peer.h"
#include "net/ui_loop.h"

namespace {

std::atomic<bool> stopping{false};

void OnSignal(int) { stopping = true; }

int Usage() {
    std::fprintf(stderr, "usage: orlen-hubpeer [--port N] RULES\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long port = 0;
    const char* rulesPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != 0 || port < 0 || port > 65535) return Usage();
        } else if (rulesPath == nullptr) {
            rulesPath = argv[i];
        } else {
            return Usage();
        }
    }
    if (rulesPath == nullptr) return Usage();
    std::ifstream in(rulesPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orlen-hubpeer: cannot read %s\n", rulesPath);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    orlen::hubpeer::Rules rules;
    int line = 0;
    std::string error;
    if (!orlen::hubpeer::ParseRules(text.str(), rules, &line, &error)) {
        std::fprintf(stderr, "orlen-hubpeer: %s:%d: %s\n", rulesPath, line, error.c_str());
        return 1;
    }

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    net::UiLoop& loop = net::UiLoop::Main();
    orlen::hubpeer::HubPeer peer(loop, std::move(rules));
    peer.onLog = [](const std::string& entry) { std::cout << entry << std::endl; };
    if (const int failed = peer.Listen(static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "orlen-hubpeer: cannot listen on port %ld (error %d)\n", port, failed);
        return 1;
    }
    // SIGUSR1 lets the held actions go on.
    asio::signal_set release(loop.context(), SIGUSR1);
    std::function<void()> awaitRelease = [&] {
        release.async_wait([&](const std::error_code& error, int) {
            if (error) return;
            peer.Release();
            awaitRelease();
        });
    };
    awaitRelease();
    std::cout << "port " << peer.Port() << std::endl;
    loop.RunUntil([] { return stopping.load(); });
    peer.Stop();
    return 0;
}
