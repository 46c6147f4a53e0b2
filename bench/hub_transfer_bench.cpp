// 64 KiB sent in 1024-byte CRC-16 blocks to the system's YMODEM receiver rb, by the engine's
// serial line on a pseudo-terminal beside the system's own sender sb on one in the same run: both
// runs start rb, pass every byte through the same relay thread and end when rb has written the
// file. Both include rb's own second of waiting before its first request and after the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/engine_state.h"
#include "floor.h"
#include "host.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "serial_port.h"

extern char** environ;

namespace {

constexpr std::size_t kFileSize = 64 * 1024;

std::string Content() {
    std::string s(kFileSize, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// Copies what arrives at the sender's terminal to rb's socket and back until stopped.
class Relay {
  public:
    Relay(serial::PtyPair& sender, int receiver)
        : sender_(sender), receiver_(receiver), thread_([this] { Run(); }) {}
    ~Relay() {
        stop_ = true;
        thread_.join();
    }

  private:
    void Run() {
        char buffer[4096];
        while (!stop_) {
            pollfd fds[2] = {{sender_.far_fd(), POLLIN, 0}, {receiver_, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            bool moved = false;
            if ((fds[0].revents & POLLIN) != 0) {
                const ssize_t n = ::read(fds[0].fd, buffer, sizeof buffer);
                for (ssize_t done = 0; n > 0 && done < n;) {
                    const ssize_t w = ::write(receiver_, buffer + done, std::size_t(n - done));
                    if (w <= 0) break;
                    done += w;
                }
                moved = n > 0;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                const ssize_t n = ::read(fds[1].fd, buffer, sizeof buffer);
                if (n > 0) sender_.write({buffer, static_cast<std::size_t>(n)});
                moved = moved || n > 0;
            }
            // The sender's terminal reports a hang-up on every poll while nobody holds it: a
            // short pause, not a spin.
            if (!moved) ::poll(nullptr, 0, 1);
        }
    }
    serial::PtyPair& sender_;
    int receiver_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A program with its standard input and output on the near end of `side`, in `directory`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& directory,
            const serial::PtyPair* side, int socket = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (side != nullptr)
        posix_spawn_file_actions_addopen(&actions, 0, side->device_path().c_str(), O_RDWR, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, socket, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool Exited(pid_t pid) {
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// rb wrote the whole file under the header's name (in either letter case).
bool Received(const std::string& directory, const std::string& content) {
    for (const char* name : {"/REPORT.DAT", "/report.dat"}) {
        std::ifstream in(directory + name, std::ios::binary);
        if (!in) continue;
        const std::string got{std::istreambuf_iterator<char>(in), {}};
        std::filesystem::remove(directory + name);
        return got == content;
    }
    return false;
}

void BM_HubTransferToRb(benchmark::State& state, bool engine) {
    std::string folder = (std::filesystem::temp_directory_path() / "orlen-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    const std::string receive = folder + "/rcv";
    std::filesystem::create_directories(receive);
    const std::string content = Content();
    std::ofstream(folder + "/REPORT.DAT", std::ios::binary) << content;
    // rb reads and writes a socket, not a terminal: on a terminal it flushes its last ACK away
    // before the relay can read it, and the sender then waits out its time-out.
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) std::abort();
    serial::PtyPair senderSide;
    const Relay relay(senderSide, sockets[0]);
    orlen::ResetEngineState();
    orlen::E().engineMode = 1;
    serial::set_port_path(1, senderSide.device_path());
    const orlen::Byte empty[1] = {0};
    const std::string header = "REPORT.DAT" + std::string(1, '\0') + std::to_string(kFileSize);
    for (auto _ : state) {
        bool sent = false;
        if (engine) {
            orlen::CSerialPort line;
            orlen::SerialConfig config;
            config.baudIndex = 5;
            config.dataBits = 0x0C00;
            config.parity = 0;
            line.SetConfig(config);
            line.ReserveBuffers(2048, 2048);
            // The line is up before rb asks for the header: its first request is not lost to
            // the port's setup.
            if (!line.Open()) std::abort();
            const pid_t rb = Spawn({"/usr/bin/rb", "--ymodem"}, receive, nullptr, sockets[1]);
            orlen::ShowProgressWindow(nullptr, empty, 1);
            line.SetSendLength(static_cast<std::int32_t>(content.size()));
            sent = line.BeginTransfer(reinterpret_cast<const orlen::Byte*>(header.data()),
                                      static_cast<std::int32_t>(header.size())) &&
                   line.TransferData(reinterpret_cast<const orlen::Byte*>(content.data()),
                                     static_cast<std::int32_t>(content.size())) &&
                   line.TransferData(nullptr, 0);
            orlen::CloseProgressWindow();
            line.Close();
            sent = Exited(rb) && sent;
        } else {
            const pid_t rb = Spawn({"/usr/bin/rb", "--ymodem"}, receive, nullptr, sockets[1]);
            const pid_t sb =
                Spawn({"/usr/bin/sb", "--ymodem", "-k", "REPORT.DAT"}, folder, &senderSide);
            sent = Exited(sb) && Exited(rb);
        }
        if (!sent || !Received(receive, content)) state.SkipWithError("the file did not arrive");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
    if (engine) zov::bench::AgainstFloor(state, "BM_HubTransferToRb/sb", "1.5x");
    serial::clear_port_paths();
    ::close(sockets[0]);
    ::close(sockets[1]);
    orlen::ResetEngineState();
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(BM_HubTransferToRb, engine, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HubTransferToRb, sb, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
