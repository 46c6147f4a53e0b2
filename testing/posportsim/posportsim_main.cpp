// posportsim [--no-ack] [--naks N] [--bad-lrc] [--length-252] [--silence] [--no-answer]
// [--unasked] [--hold BATCH]... [--no-ack-code CODE N] [--refuse-open N] [--close ANSWER]...
// [--refuse-release N] [--reject INFO]: prints the server end's path, then "REQ <code> <body
// hex>" per good request, until SIGTERM or SIGINT. Each --hold is a batch held open from the
// start; each --close answers the next batch close ("C", "L", "O", "R", "S", "FS", "FN").
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "posportsim.h"

int main(int argc, char** argv) {
    posportsim::Script script;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--no-ack")) script.no_ack = true;
        else if (!std::strcmp(a, "--naks") && i + 1 < argc) script.naks = std::atoi(argv[++i]);
        else if (!std::strcmp(a, "--bad-lrc")) script.bad_lrc = true;
        else if (!std::strcmp(a, "--length-252")) script.length_252 = true;
        else if (!std::strcmp(a, "--silence")) script.silence = true;
        else if (!std::strcmp(a, "--no-answer")) script.no_answer = true;
        else if (!std::strcmp(a, "--unasked")) script.unasked = true;
        else if (!std::strcmp(a, "--hold") && i + 1 < argc)
            script.held.push_back(std::atoi(argv[++i]));
        else if (!std::strcmp(a, "--no-ack-code") && i + 2 < argc) {
            script.unacked_code = std::atoi(argv[++i]);
            script.unacked = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--refuse-open") && i + 1 < argc)
            script.open_refusals = std::atoi(argv[++i]);
        else if (!std::strcmp(a, "--close") && i + 1 < argc)
            script.close_answers.emplace_back(argv[++i]);
        else if (!std::strcmp(a, "--refuse-release") && i + 1 < argc)
            script.release_refusals = std::atoi(argv[++i]);
        else if (!std::strcmp(a, "--reject") && i + 1 < argc)
            script.reject_information = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: posportsim [--no-ack] [--naks N] [--bad-lrc] [--length-252] "
                         "[--silence] [--no-answer] [--unasked] [--hold BATCH]... "
                         "[--no-ack-code CODE N] [--refuse-open N] [--close ANSWER]... "
                         "[--refuse-release N] [--reject INFO]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::mutex out;
    posportsim::Simulator sim(script, [&out](const posportsim::Request& r) {
        std::lock_guard lock(out);
        std::printf("REQ %02d %s\n", r.code, posportsim::MaskedHex(r.body).c_str());
        std::fflush(stdout);
    });
    {
        std::lock_guard lock(out);
        std::printf("%s\n", sim.device_path().c_str());
        std::fflush(stdout);
    }
    int sig = 0;
    sigwait(&signals, &sig);
    return 0;
}
