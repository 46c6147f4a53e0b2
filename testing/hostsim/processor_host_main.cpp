// The simulated modem and processor host as a program of its own, for runs outside the tests:
// it prints the path of the serial line it works (map an engine's COM port to it), answers every
// call on it, and ends on SIGTERM or SIGINT.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "hostsim/modem.h"
#include "hostsim/processor_host.h"
#include "hostsim/simulator.h"

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main() {
    namespace sim = zov::hostsim;
    sim::Simulator simulator;
    if (!simulator.ok()) {
        std::fprintf(stderr, "zov-hostsim: %s\n", simulator.error().c_str());
        return 1;
    }
    sim::ModemScript modem;
    modem.OnOtherDial(sim::DialOutcome::Connect("2400"), sim::ProcessorHostScript());
    if (!simulator.StartModem(modem)) return 1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::printf("%s\n", simulator.slave_path().c_str());
    std::fflush(stdout);
    while (g_stop == 0) pause();
    simulator.Stop();
    return 0;
}
