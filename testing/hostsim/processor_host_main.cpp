// The simulated modem and processor host as a program of its own, for runs outside the tests:
// it prints the path of the serial line it works (map an engine's COM port to it), answers every
// call on it, and ends on SIGTERM or SIGINT.
//
//   zov-hostsim [--calls WORD[=NUMBER],...] [--approval TEXT] [--approvals FILE] [--record FILE]
//               [--log FILE]
//   zov-hostsim --remote TEXT [--record FILE] [--log FILE]
//
// The words say how the calls go, one word a call, in turn and then again from the first (the
// default is "caller"):
//   caller  the host answers, sends EOT and waits for the caller's EOT and hang-up
//   host    the host answers, sends EOT and hangs up itself (the modem says NO CARRIER)
//   busy    the number is busy: the caller hangs up (its modem escape and "ATH")
//   lost    the carrier goes once the request is in, before the host answers
//   nocarrier  the call goes once the request is in: the modem says NO CARRIER, the line's
//           carrier signal stays up
//   settle0 a settlement of processor "0" on a 7-bit even-parity line: each record is taken with
//           "00" and the next asked for with ENQ at once, the closing one (DATAF003...) is
//           answered with the batch result "00B"
//   settleS a settlement of processor "S": each record but the last taken with "APPROVING" and
//           its number, the last (record type 99) with "SETTLEMENT OK 00000100", then EOT
// A word followed by "=NUMBER" (such as "settle0=5551235") is for the calls to that number only,
// so that one host serves a day of sales on one number and the close on another; the words
// without a number serve every other number. A settlement to a number of its own checks the
// batch against the sales this host approved since it started (count and total) and refuses
// one that differs with "00R OUT OF BALANCE".
// "--approvals FILE" keeps those approvals in FILE (the amount in cents, one a line, the file
// owner-only): a host started again on it checks the batch against the approvals of its earlier
// runs too, and a settled close empties it, so that a merchant's batch of several runs settles.
// A hang-up by the host ("host", "lost") drops the carrier as a serial port shows it: the near
// end of the line is hung up, which takes CAP_SYS_ADMIN (else only NO CARRIER is said).
// "--approval TEXT" is the reply it approves with (a processor's own layout, such as the
// address-verification letter where that processor puts it).
// "--remote TEXT" makes it instead the remote system that an engine serves on a direct line: it
// answers the engine's ENQ with TEXT as a request block, acknowledges the engine's answer and
// answers the next ENQ with "CANCELLED", which ends the conversation.
// With "--record FILE" it writes, when it ends, every request block and settlement record it
// received to FILE, one a line, control bytes by name ("{FS}"), so that a run can check what
// reached the host. "--log FILE" receives, at the end, what crossed the line and the simulator's
// events, one a line. A failed step of a call goes to standard error.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "hostsim/control.h"
#include "hostsim/modem.h"
#include "hostsim/processor_host.h"
#include "hostsim/simulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

namespace sim = zov::hostsim;

bool WriteRecord(const sim::Simulator& simulator, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    for (const auto& r : simulator.results()) {
        if (r.name == "expect_frame" && r.ok)
            std::fprintf(out, "%s\n", sim::Describe(r.data).c_str());
        if (r.name == "receive_batch")
            for (const std::string& record : r.records)
                std::fprintf(out, "%s\n", sim::Describe(record).c_str());
    }
    return std::fclose(out) == 0;
}

// Queues the dial outcomes of the words; false for a word it does not know.
bool QueueCalls(std::string_view words, const sim::ProcessorHostAnswers& answers,
                const char* approvals, sim::ModemScript& modem) {
    const auto connect = sim::DialOutcome::Connect("2400");
    const auto tally = approvals != nullptr ? std::make_shared<sim::ApprovalTally>(approvals)
                                            : std::make_shared<sim::ApprovalTally>();
    while (!words.empty()) {
        const std::size_t comma = words.find(',');
        std::string_view word = words.substr(0, comma);
        words = comma == std::string_view::npos ? std::string_view() : words.substr(comma + 1);
        const std::size_t equals = word.find('=');
        const std::string number(equals == std::string_view::npos ? std::string_view()
                                                                  : word.substr(equals + 1));
        word = word.substr(0, equals);
        const auto dial = [&](sim::DialOutcome outcome, sim::HostScript host = {}) {
            if (number.empty())
                modem.OnOtherDial(std::move(outcome), std::move(host));
            else
                modem.OnDial(number, std::move(outcome), std::move(host));
        };
        if (word == "caller") {
            dial(connect, sim::ProcessorHostScript(answers, sim::CallEnd::kCaller, tally));
        } else if (word == "host") {
            dial(connect, sim::ProcessorHostScript(answers, sim::CallEnd::kHost, tally));
        } else if (word == "busy") {
            dial(sim::DialOutcome::Busy());
        } else if (word == "settle0") {
            dial(connect, sim::ProcessorZeroSettlementScript(number.empty() ? nullptr : tally));
        } else if (word == "settleS") {
            dial(connect, sim::ProcessorSSettlementScript());
        } else if (word == "lost") {
            dial(connect, sim::ProcessorHostScript(answers, sim::CallEnd::kLostCarrier));
        } else if (word == "nocarrier") {
            dial(connect, sim::ProcessorHostScript(answers, sim::CallEnd::kModemNoCarrier));
        } else {
            std::fprintf(stderr, "zov-hostsim: unknown call \"%.*s\"\n",
                         static_cast<int>(word.size()), word.data());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view calls = "caller";
    const char* log_file = nullptr;
    const char* record = nullptr;
    const char* remote = nullptr;
    const char* approvals = nullptr;
    sim::ProcessorHostAnswers answers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calls") == 0 && i + 1 < argc) {
            calls = argv[++i];
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log_file = argv[++i];
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
        } else if (std::strcmp(argv[i], "--approval") == 0 && i + 1 < argc) {
            answers.approval = argv[++i];
        } else if (std::strcmp(argv[i], "--approvals") == 0 && i + 1 < argc) {
            approvals = argv[++i];
        } else if (std::strcmp(argv[i], "--remote") == 0 && i + 1 < argc) {
            remote = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: zov-hostsim [--calls "
                         "caller,host,busy,lost,nocarrier,settle0,settleS[=NUMBER]] "
                         "[--approval TEXT] [--approvals FILE] [--remote TEXT] [--record FILE] "
                         "[--log FILE]\n");
            return 2;
        }
    }
    sim::Simulator simulator;
    if (!simulator.ok()) {
        std::fprintf(stderr, "zov-hostsim: %s\n", simulator.error().c_str());
        return 1;
    }
    // A process of its own, for callers on the real clock.
    simulator.RunInRealTime();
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
        modem.CycleOutcomes();
        if (calls.empty() || !QueueCalls(calls, answers, approvals, modem)) return 2;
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
    int status = 0;
    if (record != nullptr && !WriteRecord(simulator, record)) {
        std::fprintf(stderr, "zov-hostsim: cannot write %s\n", record);
        status = 1;
    }
    if (log_file != nullptr) {
        std::FILE* out = std::fopen(log_file, "w");
        const std::string text = simulator.log().Render();
        if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "zov-hostsim: cannot write %s\n", log_file);
            status = 1;
        }
    }
    return status;
}
