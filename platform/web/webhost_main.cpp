// zov-webhost: the loopback web host with extension libraries mounted.
//   zov-webhost [--port N] PATH=LIBRARY...
// Each library serves the URL path before its "="; the host runs until SIGTERM or SIGINT. Its
// limits are the web layer's settings: ZOV_WEB_MAX_CONNECTIONS, ZOV_WEB_HEADER_TIMEOUT and
// ZOV_WEB_IDLE_TIMEOUT (seconds).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/extension_host.h"

int main(int argc, char** argv) {
    unsigned long port = 0;
    std::vector<std::pair<std::string, std::string>> mounts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtoul(argv[++i], &end, 10);
            if (*end || port > 65535) {
                std::fprintf(stderr, "zov-webhost: bad port %s\n", argv[i]);
                return 2;
            }
            continue;
        }
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0 || arg[0] != '/' || eq + 1 == arg.size()) {
            std::fprintf(stderr, "usage: zov-webhost [--port N] /PATH=LIBRARY...\n");
            return 2;
        }
        mounts.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
    if (mounts.empty()) {
        std::fprintf(stderr, "usage: zov-webhost [--port N] /PATH=LIBRARY...\n");
        return 2;
    }
    // The stop signals are taken by sigwait below, not by whichever thread they reach.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    web::CgiHost host;
    for (const auto& [path, library] : mounts) {
        std::string error, description;
        if (!web::MountExtension(host, path, library, &error, &description)) {
            std::fprintf(stderr, "zov-webhost: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        std::printf("zov-webhost: %s: %s\n", path.c_str(), description.c_str());
    }
    if (!host.Start(static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "zov-webhost: cannot listen on 127.0.0.1:%lu\n", port);
        return 1;
    }
    const web::CgiHost::Options& limits = host.options();
    std::printf("zov-webhost: %u connections at once, header time-out %u s, idle time-out %u s\n",
                limits.maxConnections, limits.headerTimeout, limits.idleTimeout);
    std::printf("zov-webhost: listening on 127.0.0.1:%u\n", static_cast<unsigned>(host.port()));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    host.Stop();
    return 0;
}
