// 16 loopback workstations sending PINGs to the hub's sockets and message server, each waiting
// for its echo before the next, beside a plain echo server on the same loop that answers each
// record with its bytes and one end byte. Rates in records per second; p99 of the round trips.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "batch/open_batches.h"
#include "floor.h"
#include "host.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "server/hub_request.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"
#include "sockets/hub_sockets.h"
#include "startup/startup.h"

namespace {

using namespace orlen;

constexpr int kStations = 16, kRounds = 200;
const std::string kPing = "KifaIA000000\tPING\x1E";

struct BenchHost : Host {
    CWorkStation* MakeWorkStation() override { return new CWorkStationLink; }
};

// A plain server: every record is answered with itself and one more end byte.
class EchoServer {
  public:
    explicit EchoServer(net::UiLoop& loop) : loop_(loop), listener_(loop) {
        listener_.Listen(0);
        listener_.onAccept = [this] {
            for (;;) {
                auto socket = std::make_unique<net::TcpSocket>(loop_);
                if (listener_.Accept(*socket) != 0) return;
                net::TcpSocket* s = socket.get();
                auto buffer = std::make_shared<CRecordBuffer>(2048, 2048);
                s->onReceive = [s, buffer](int) {
                    const auto free = buffer->Reserve();
                    const int n = s->Receive(free.data(), int(free.size()));
                    if (n <= 0) return;
                    buffer->Commit(std::size_t(n));
                    for (auto r = buffer->Take(); !r.empty(); r = buffer->Take()) {
                        std::string echo(reinterpret_cast<const char*>(r.data()), r.size());
                        echo[4] = 'R';
                        echo += '\x1E';
                        s->Send(echo.data(), int(echo.size()));
                    }
                };
                sockets_.push_back(std::move(socket));
            }
        };
    }
    std::uint16_t Port() const { return listener_.LocalPort(); }

  private:
    net::UiLoop& loop_;
    net::TcpListener listener_;
    std::vector<std::unique_ptr<net::TcpSocket>> sockets_;
};

struct Hub {
    Hub() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        ResetEngineState();
        SetHost(&host);
        E().programFolder = folder;
        std::ifstream in(ORLEN_SAMPLE_PLUGIN, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        PluginResources().LoadBytes(bytes.str());
        SetupFile().Open(SetupFilePath());
        LoadGlobalOptions();
        SetWord(GlobalOptions(), 14, 7);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        std::vector<Byte> entry(kWorkStationEntrySize, 0);
        SetLong(entry.data(), 8, 1001);
        ::inet_pton(AF_INET, "127.0.0.1", entry.data() + 68);
        std::memcpy(entry.data() + 72, "WS1", 3);
        PutWorkStationsRecord(entry.data(), std::int32_t(entry.size()));
        SetupFile().Close();
        EngineStartup(kEngineModeHub, kStartupHubWritesReadyLines);
        listener = std::make_unique<CLsnSocket>(loop);
        listener->Listen(0);
        AttachMessageServer(*listener);
    }
    ~Hub() {
        listener.reset();
        loop.Poll();
        CloseAllOpenBatches();
        SetupFile().Close();
        FreePluginResources();
        SetHost(nullptr);
        ResetEngineState();
        std::filesystem::remove_all(folder);
    }
    BenchHost host;
    std::string folder;
    net::UiLoop loop;
    std::unique_ptr<CLsnSocket> listener;
};

// Runs kRounds PINGs from each of the stations; the round trips' times into `trips`.
void Run(net::UiLoop& loop, std::uint16_t port, std::vector<double>& trips) {
    struct Station {
        std::unique_ptr<net::TcpSocket> socket;
        std::string got;
        int done = 0;
        std::chrono::steady_clock::time_point sent;
    };
    std::vector<Station> stations(kStations);
    int finished = 0;
    const std::size_t reply = kPing.size() + 1;
    for (Station& s : stations) {
        s.socket = std::make_unique<net::TcpSocket>(loop);
        Station* self = &s;
        s.socket->onReceive = [&, self](int) {
            char buffer[4096];
            const int n = self->socket->Receive(buffer, sizeof buffer);
            if (n <= 0) return;
            self->got.append(buffer, std::size_t(n));
            while (self->got.size() >= reply) {
                self->got.erase(0, reply);
                trips.push_back(std::chrono::duration<double, std::micro>(
                                    std::chrono::steady_clock::now() - self->sent)
                                    .count());
                if (++self->done == kRounds) {
                    ++finished;
                    return;
                }
                self->sent = std::chrono::steady_clock::now();
                self->socket->Send(kPing.data(), int(kPing.size()));
            }
        };
        s.socket->Connect("127.0.0.1", port);
    }
    for (Station& s : stations) {
        s.sent = std::chrono::steady_clock::now();
        s.socket->Send(kPing.data(), int(kPing.size()));
    }
    loop.RunUntil([&] { return finished == kStations; });
}

void Report(benchmark::State& state, std::vector<double>& trips) {
    zov::bench::LatencyCounters(state, trips);
    state.counters["records_per_s"] = benchmark::Counter(
        double(state.iterations()) * kStations * kRounds, benchmark::Counter::kIsRate);
}

void BM_HubPings(benchmark::State& state) {
    Hub hub;
    std::vector<double> trips;
    for (auto _ : state) Run(hub.loop, hub.listener->Port(), trips);
    Report(state, trips);
    zov::bench::AgainstFloor(state, "BM_EchoPings", "2x");
}
BENCHMARK(BM_HubPings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EchoPings(benchmark::State& state) {
    net::UiLoop loop;
    EchoServer echo(loop);
    std::vector<double> trips;
    for (auto _ : state) Run(loop, echo.Port(), trips);
    Report(state, trips);
}
BENCHMARK(BM_EchoPings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
