// A local program sending PINGs on the hub's named pipe to the message server, each waiting for
// its echo before the next, beside a bare SOCK_SEQPACKET echo that answers each message with
// itself and one more end byte. Rates in messages per second; p99 of the round trips.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/engine_state.h"
#include "batch/open_batches.h"
#include "floor.h"
#include "host.h"
#include "net/ui_loop.h"
#include "pipe/pipe.h"
#include "pipe/pipe_server.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "sockets/hub_sockets.h"
#include "startup/startup.h"

namespace {

using namespace orlen;

constexpr int kRounds = 2000;
constexpr char kName[] = "\\\\.\\PIPE\\OrlentaBench";
const std::string kPing = "KifaIA000000\tPING\x1E";

struct BenchHost : Host {
    CWorkStation* MakeWorkStation() override { return new CWorkStationLink; }
};

std::string TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orlen-pipe-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// The client: kRounds PINGs, one at a time; the round trips into `trips`.
void Pings(std::vector<double>& trips) {
    auto client = npipe::Client::Open(kName);
    if (client == nullptr) return;
    for (int i = 0; i < kRounds; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        client->Write(kPing);
        if (!client->Read()) return;
        trips.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                .count());
    }
}

void Report(benchmark::State& state, std::vector<double>& trips) {
    zov::bench::LatencyCounters(state, trips);
    state.counters["messages_per_s"] =
        benchmark::Counter(double(state.iterations()) * kRounds, benchmark::Counter::kIsRate);
}

void BM_HubPipePings(benchmark::State& state) {
    const std::string folder = TempFolder();
    npipe::set_root_folder(folder + "/pipes");
    BenchHost host;
    ResetEngineState();
    SetHost(&host);
    E().programFolder = folder;
    SetupFile().Open(SetupFilePath());
    LoadGlobalOptions();
    std::vector<Byte> entry(kWorkStationEntrySize, 0);
    SetLong(entry.data(), 8, 1001);
    PutWorkStationsRecord(entry.data(), std::int32_t(entry.size()));
    SetupFile().Close();
    EngineStartup(kEngineModeHub, kStartupHubWritesReadyLines);
    {
        net::UiLoop loop;
        CPipeServer server([&loop](std::function<void()> call) { loop.Post(std::move(call)); }, "");
        server.Start(kName, 1);
        std::vector<double> trips;
        for (auto _ : state) {
            std::atomic<bool> done{false};
            std::thread client([&] {
                Pings(trips);
                done = true;
            });
            loop.RunUntil([&] { return done.load(); });
            client.join();
        }
        server.Stop();
        loop.Poll();
        Report(state, trips);
    }
    CloseAllOpenBatches();
    SetupFile().Close();
    SetHost(nullptr);
    ResetEngineState();
    npipe::set_root_folder("");
    std::filesystem::remove_all(folder);
    zov::bench::AgainstFloor(state, "BM_PipeEcho", "2x");
}
BENCHMARK(BM_HubPipePings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipeEcho(benchmark::State& state) {
    const std::string folder = TempFolder();
    npipe::set_root_folder(folder);
    auto listener = npipe::Listener::Create(kName);
    std::vector<double> trips;
    for (auto _ : state) {
        std::thread client([&] { Pings(trips); });
        pollfd waiting{listener->fd(), POLLIN, 0};
        ::poll(&waiting, 1, 10000);
        const int fd = listener->Accept(true);
        for (std::string message;;) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 10000);
            if (npipe::read_message(fd, message, 2047) != npipe::ReadResult::kMessage) break;
            message[4] = 'R';
            message += '\x1E';
            npipe::write_message(fd, message);
        }
        ::close(fd);
        client.join();
    }
    Report(state, trips);
    listener.reset();
    npipe::set_root_folder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PipeEcho)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
