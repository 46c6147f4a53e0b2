// A scripted processor host on a direct serial line for the hub line's programs: it opens a
// pseudo-terminal pair, runs the program under test as its child with COM1 (or the --port one)
// mapped to the line (ZOV_SERIAL_COM1), plays the host's steps (agency_script.h) and reports what
// crossed the line. A device on the line, such as a PIN pad, is played the same way.
//
//   orlen-agencysim [--check lrc|none] [--dial NUMBER] [--port N] [--log FILE] [--record FILE]
//                   [--files DIR] [--tcp PORT[,PORT] [--tcp-ff] [--tcp-answer CODE]
//                   [--tcp-trouble close|badlength|drop] [--tcp-count FILE]] STEP... --
//                   PROGRAM [ARG...]
//
// --tcp also plays a TCP/IP agency's host on the loopback ports (the primary, then the backup):
// every request frame is approved with CODE (654321 by default); --tcp-ff frames end with 0xFF
// 0xFF instead of starting with their length; --tcp-trouble spoils the first request, or drops
// every connection (tcp_host.h); --tcp-count keeps the number of connections accepted in FILE.
// --record lists the TCP requests too, each as "tcp" and its data.
// --dial puts the host behind a modem that connects when NUMBER is dialled, each call's steps
// answering one dial of it in turn (other numbers get NO CARRIER).
// The exit status is the program's when every step ran as scripted; otherwise the failure goes
// to standard error with the line's log, and the status is 3 (or the program's, when that
// failed too). --record writes every packet the host received, one a line, its text between STX and
// ETX ("4111{FS}1227"), and a line "file NAME, SIZE bytes" for every file received; --files
// writes each received file into DIR under the last part of its header's name; --log the whole
// exchange.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "agency_script.h"
#include "tcp_host.h"
#include "hostsim/control.h"
#include "hostsim/simulator.h"
#include "masked_card.h"

namespace {

namespace sim = zov::hostsim;

// Owner-only, card numbers masked: the host's packets carry them.
bool WriteText(const char* path, const std::string& text) {
    const std::string masked = testing_tools::MaskedCardNumbers(text);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool ok = write(fd, masked.data(), masked.size()) == static_cast<ssize_t>(masked.size());
    return close(fd) == 0 && ok;
}

// The received file under the last part of the name the program sent, owner-only: the name
// comes from the line, so it never leaves DIR.
bool WriteReceived(const std::string& dir, std::string name, const std::string& data) {
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    return close(fd) == 0 && ok;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orlen-agencysim [--check lrc|none] [--dial NUMBER] [--port N] [--log FILE] "
                 "[--record FILE] [--files DIR] [--tcp PORT[,PORT] [--tcp-ff] [--tcp-answer CODE] "
                 "[--tcp-trouble close|badlength|drop] [--tcp-count FILE]] STEP... -- PROGRAM [ARG...]\n"
                 "steps: expect answer=TEXT spoil=TEXT settle=COUNT,CENTS receive[=OPTIONS] "
                 "send=TEXT see=TEXT silence next\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    sim::StxFormat format;
    const char* log_file = nullptr;
    const char* record = nullptr;
    const char* files = nullptr;
    const char* dial = nullptr;
    std::string port = "1";
    std::vector<std::string> steps;
    orlen::agencysim::TcpHostOptions tcp;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--check") == 0 && i + 1 < argc) {
            const std::string check = argv[++i];
            if (check == "none")
                format.check = sim::Check::kNone;
            else if (check != "lrc")
                return Usage();
        } else if (std::strcmp(argv[i], "--dial") == 0 && i + 1 < argc) {
            dial = argv[++i];
        } else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = argv[++i];
            if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
                return Usage();
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log_file = argv[++i];
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
        } else if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            files = argv[++i];
        } else if (std::strcmp(argv[i], "--tcp") == 0 && i + 1 < argc) {
            if (!orlen::agencysim::ParsePorts(argv[++i], tcp.ports)) return Usage();
        } else if (std::strcmp(argv[i], "--tcp-ff") == 0) {
            tcp.terminated = true;
        } else if (std::strcmp(argv[i], "--tcp-answer") == 0 && i + 1 < argc) {
            tcp.approval = argv[++i];
        } else if (std::strcmp(argv[i], "--tcp-trouble") == 0 && i + 1 < argc) {
            if (!orlen::agencysim::ParseTrouble(argv[++i], tcp.trouble)) return Usage();
        } else if (std::strcmp(argv[i], "--tcp-count") == 0 && i + 1 < argc) {
            tcp.countFile = argv[++i];
        } else {
            steps.emplace_back(argv[i]);
        }
    }
    if (i + 1 >= argc) return Usage();
    char** program = argv + i + 1;

    orlen::agencysim::Calls calls;
    for (const auto& step : steps) {
        std::string error;
        if (!orlen::agencysim::AddStep(step, format, calls, error)) {
            std::fprintf(stderr, "orlen-agencysim: %s\n", error.c_str());
            return Usage();
        }
    }
    if (calls.hosts.empty()) calls.hosts.emplace_back();

    sim::Simulator simulator;
    if (!simulator.ok()) {
        std::fprintf(stderr, "orlen-agencysim: %s\n", simulator.error().c_str());
        return 1;
    }
    // The program under test runs on the real clock in a process of its own.
    simulator.RunInRealTime();
    if (dial != nullptr) {
        sim::ModemScript modem;
        for (const auto& host : calls.hosts) modem.OnDial(dial, sim::DialOutcome::Connect(), host);
        modem.OnOtherDial(sim::DialOutcome::NoCarrier());
        if (!simulator.StartModem(std::move(modem))) return 1;
    } else if (!simulator.StartDirect(calls.hosts)) {
        return 1;
    }

    orlen::agencysim::TcpHost tcpHost(tcp);
    if (!tcp.ports.empty()) {
        std::string error;
        if (!tcpHost.Start(error)) {
            std::fprintf(stderr, "orlen-agencysim: %s\n", error.c_str());
            return 1;
        }
    }

    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("orlen-agencysim: fork");
        return 1;
    }
    if (child == 0) {
        setenv(("ZOV_SERIAL_COM" + port).c_str(), simulator.slave_path().c_str(), 1);
        execvp(program[0], program);
        std::fprintf(stderr, "orlen-agencysim: cannot run %s: %s\n", program[0],
                     std::strerror(errno));
        _exit(127);
    }
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    const int program_status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    simulator.WaitIdle();
    simulator.Stop();
    tcpHost.Stop();

    std::string failure = simulator.failure();
    const auto results = simulator.results();
    int ok_steps = 0;
    std::string packets;
    for (const auto& r : results) {
        if (r.ok) ++ok_steps;
        if (r.name == "expect_frame" && r.ok) packets += sim::Describe(r.data) + "\n";
        const bool given_up = r.detail.rfind("cancelled", 0) == 0;
        if (r.name == "receive_file" && r.ok && given_up)
            packets += "file " + sim::Describe(r.file_name) + " " + r.detail + "\n";
        if (r.name == "receive_file" && r.ok && !given_up && !r.file_name.empty()) {
            packets += "file " + sim::Describe(r.file_name) + ", " + std::to_string(r.data.size()) +
                       " bytes\n";
            if (files != nullptr && !WriteReceived(files, r.file_name, r.data) && failure.empty())
                failure = "cannot write the received file " + sim::Describe(r.file_name);
        }
    }
    for (const auto& request : tcpHost.Requests()) packets += "tcp " + sim::Describe(request) + "\n";
    if (failure.empty() && ok_steps < calls.steps)
        failure = "the program ended after " + std::to_string(ok_steps) + " of " +
                  std::to_string(calls.steps) + " steps";
    int status = program_status;
    if (!failure.empty()) {
        // Masked as the record and log files are: the line carries card numbers.
        std::fprintf(stderr, "orlen-agencysim: %s\n%s",
                     testing_tools::MaskedCardNumbers(failure).c_str(),
                     testing_tools::MaskedCardNumbers(simulator.log().Render()).c_str());
        if (status == 0) status = 3;
    }
    if (record != nullptr && !WriteText(record, packets)) {
        std::fprintf(stderr, "orlen-agencysim: cannot write %s\n", record);
        status = status == 0 ? 1 : status;
    }
    if (log_file != nullptr && !WriteText(log_file, simulator.log().Render())) {
        std::fprintf(stderr, "orlen-agencysim: cannot write %s\n", log_file);
        status = status == 0 ? 1 : status;
    }
    return status;
}
