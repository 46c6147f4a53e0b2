// The simulated modem and processor host as a program of its own, for runs outside the tests:
// it prints the path of the serial line it works (map an engine's COM port to it), answers every
// call on it, and ends on SIGTERM or SIGINT. "--approval TEXT" is the reply it approves with (a
// processor's own layout, such as the address-verification letter where that processor puts it).
// With "--record FILE" it writes, when it ends, every
// request block it received to FILE, one a line, control bytes by name ("{FS}"), so that a run
// can check what reached the host; a failed step of a call goes to standard error.
// "--remote TEXT" makes it instead the remote system that an engine serves on a direct line:
// it answers the engine's ENQ with TEXT as a request block, acknowledges the engine's answer
// and answers the next ENQ with "CANCELLED", which ends the conversation.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hostsim/control.h"
#include "hostsim/modem.h"
#include "hostsim/processor_host.h"
#include "hostsim/simulator.h"

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool WriteRecord(const zov::hostsim::Simulator& simulator, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    for (const auto& r : simulator.results())
        if (r.name == "expect_frame" && r.ok)
            std::fprintf(out, "%s\n", zov::hostsim::Describe(r.data).c_str());
    return std::fclose(out) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    namespace sim = zov::hostsim;
    const char* record = nullptr;
    const char* remote = nullptr;
    sim::ProcessorHostAnswers answers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
        } else if (std::strcmp(argv[i], "--approval") == 0 && i + 1 < argc) {
            answers.approval = argv[++i];
        } else if (std::strcmp(argv[i], "--remote") == 0 && i + 1 < argc) {
            remote = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: zov-hostsim [--record FILE] [--approval TEXT] [--remote TEXT]\n");
            return 2;
        }
    }
    sim::Simulator simulator;
    if (!simulator.ok()) {
        std::fprintf(stderr, "zov-hostsim: %s\n", simulator.error().c_str());
        return 1;
    }
    if (remote != nullptr) {
        const std::string poll(1, sim::kEnq);
        sim::HostScript host;
        host.ExpectText(poll)
            .SendFrame(remote)
            .ExpectFrame()
            .Send(sim::kAck)
            .ExpectText(poll)
            .SendFrame("CANCELLED");
        if (!simulator.StartDirect(std::move(host))) return 1;
    } else {
        sim::ModemScript modem;
        answers.line_baud = 2400;
        modem.OnOtherDial(sim::DialOutcome::Connect("2400"), sim::ProcessorHostScript(answers));
        if (!simulator.StartModem(modem)) return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::printf("%s\n", simulator.slave_path().c_str());
    std::fflush(stdout);
    while (g_stop == 0) pause();
    simulator.Stop();
    const std::string failure = simulator.failure();
    if (!failure.empty())
        std::fprintf(stderr, "zov-hostsim: %s\n%s", failure.c_str(),
                     simulator.log().Render().c_str());
    if (record != nullptr && !WriteRecord(simulator, record)) {
        std::fprintf(stderr, "zov-hostsim: cannot write %s\n", record);
        return 1;
    }
    return 0;
}
