// The engine service program and the distribution tool the installer starts: each records its
// arguments. The engine without arguments runs as the service until it is stopped.
#include <csignal>
#include <string>

#include <unistd.h>

#include "peer_log.h"

int main(int argc, char** argv) {
    std::string line = PEER_NAME;
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    setup_peers::Record(line);
    if (argc == 1 && std::string(PEER_NAME) == "mtilesvc") {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        int signal = 0;
        sigwait(&set, &signal);
        setup_peers::Record("mtilesvc stopped");
    }
    return 0;
}
