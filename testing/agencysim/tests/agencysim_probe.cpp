// The program under test of agencysim's own tests: it sends its packets on COM1 through the hub
// line's serial line, then reads as many answers and prints them.
//
//   orlen_agencysim_probe [--spoil] [--wait SECONDS] TEXT...
//
// Each TEXT is sent as STX TEXT ETX and its check (spoiled with --spoil); each answer is read up
// to its ETX and check byte and printed as "answer TEXT" or "bad check TEXT" (status 1), or "no
// answer" (status 2, the last) once SECONDS (default 10) have passed without a byte of it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "agency_script.h"
#include "hostsim/control.h"
#include "hostsim/frames.h"
#include "shared/serial_line.h"

namespace {

struct Owner : orlen::SerialLineOwner {
    bool open = false;
    bool IsMarkedOpen() const override { return open; }
    void OpenConnection() override { open = true; }
    void MarkClosed() override { open = false; }
    void LineWait(int) override {}
    void ReportPortError(std::int32_t status) override {
        std::printf("port error %d\n", static_cast<int>(status));
    }
    void LogReceived(const std::uint8_t*, int) override {}
    void LogSent(const std::uint8_t*, int, bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
    namespace sim = zov::hostsim;
    bool spoil = false;
    int wait_seconds = 10;
    int i = 1;
    for (; i < argc - 1 && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--spoil") == 0)
            spoil = true;
        else if (std::strcmp(argv[i], "--wait") == 0 && i + 2 < argc)
            wait_seconds = std::atoi(argv[++i]);
        else
            return 64;
    }
    if (i >= argc) return 64;
    orlen::SerialConfig config;
    Owner owner;
    orlen::SerialLine line(config, owner);
    if (line.Open() == nullptr) return 3;
    line.SetLineParameters(10 | 0x0C00);  // 9600 baud, 8 bits, no parity
    const int packets = argc - i;
    for (; i < argc; ++i) {
        const std::string packet =
            sim::WriteStxFrame(orlen::agencysim::Unescape(argv[i]), {}, spoil);
        line.Write(reinterpret_cast<const std::uint8_t*>(packet.data()),
                   static_cast<int>(packet.size()), false);
    }

    // Answers are read a byte at a time so that one never takes the start of the next.
    int status = 0;
    for (int n = 0; n < packets; ++n) {
        std::string answer;
        for (int waits = 0; waits < wait_seconds; ++waits) {
            std::uint8_t byte = 0;
            int len = 1;
            if (line.Read(&byte, &len, 60, {}) != 0) break;
            answer.append(reinterpret_cast<char*>(&byte), len);
            if (len > 0) waits = 0;
            if (answer.size() >= 2 && answer[answer.size() - 2] == sim::kEtx) break;
        }
        if (answer.size() < 3 || answer.front() != sim::kStx ||
            answer[answer.size() - 2] != sim::kEtx) {
            std::printf("no answer\n");
            return 2;
        }
        const std::string text = answer.substr(1, answer.size() - 3);
        const bool good = sim::WriteStxFrame(text) == answer;
        std::printf("%s %s\n", good ? "answer" : "bad check", sim::Describe(text).c_str());
        if (!good) status = 1;
    }
    return status;
}
