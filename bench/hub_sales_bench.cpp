// 16 loopback workstations sending card sales to the whole hub (sockets, message server, the
// idle loop's dial-out worker, the stand-alone agency's simulated authorization and the batch
// file the approved sale is written to), each waiting for its answer before the next; beside a
// plain server on the same loop that answers each record with itself after appending it to a
// file and syncing it as the batch store does. Rates in sales per second; p99 of the round trips.
// The same sales through the TCP/IP agency South instead: its agency thread sends them to
// agencysim's TCP host on loopback and its receive script finishes each answer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/hub_app.h"
#include "base/engine_state.h"
#include "floor.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "plugin_builder/assembler.h"
#include "plugin_builder/sample.h"
#include "registry/registry.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/record_buffer.h"
#include "tcp_host.h"

namespace {

using namespace orlen;

constexpr int kStations = 16, kRounds = 50;
const std::string kSale =
    "KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=10.06\tMRCH=\x1E";

// Agency 31500 stands alone: its queued-transactions script authorizes each one itself.
const char* const kPlugin = R"(
.resource AgcY 31500 "Stand-alone"
    range_list 1
    auth_script 1
    multi_script 2
    max_items 32000
.end
.resource Rang 1 "Cards"
    Range 31500 1 "4" "4"
.end
.resource Issu 1 "Visa"
    card_type 1
    min_length 13
    max_length 16
    id 1
.end
.resource ScrP 1 "Authorize"
    DummyAuth
    Exit
.end
.resource ScrP 2 "Queued"
    ForEachTransaction 0xFFFFFFFF 0xFFFFFFFF
    DummyAuth
    EndFor
    Exit
.end
)";

// The hub's layouts: the sale the stations send and its answer.
const char* const kLayouts = R"(
.resource PpcK 2011 "Sale"
    Text 0 13
    Text 0 5
    Text 0 0 0 0x09
    Text 0 5
    Text 0x0801 0 0 0x09
    Text 0 5
    Text 0x0802 0 0 0x09
    Text 0 5
    Text 0x0803 0 0 0x09
    End
.end
.resource PacK 2011 "Answer"
    Literal "KifaRT002011\tSTAT="
    Text 0x080B
    Literal "\tAUTH="
    Text 0x0804
    Literal "\x1E"
    End
.end
)";

std::uint16_t FreePort() {
    net::UiLoop loop;
    net::TcpListener probe(loop);
    probe.Listen(0);
    return probe.LocalPort();
}

std::string TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlen-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// South's sales carry a card of its range.
const std::string kSouthSale =
    "KifaIT002011\tTYPE=NA\tPANN=5500000000000004\tEXPD=1228\tAMNT=10.06\tMRCH=\x1E";

// The communications record of the primary agency naming the host at both ports.
void PutHosts(std::uint16_t primary, std::uint16_t backup) {
    Byte comm[kCommSettingsSize];
    DefaultCommSettings(comm);
    const std::pair<std::size_t, std::string> texts[] = {{22, "127.0.0.1"},
                                                         {58, std::to_string(primary)},
                                                         {94, "127.0.0.1"},
                                                         {130, std::to_string(backup)}};
    for (const auto& [at, text] : texts) {
        comm[at] = Byte(text.size());
        std::memcpy(comm + at + 1, text.data(), text.size());
    }
    SetupFile().PutResource(comm, "ComM", kSharedCommId, kCommSettingsSize, "Comm");
}

struct SalesHub {
    // South: agency 5 as the primary, its host at the ports; else the stand-alone agency.
    explicit SalesHub(std::uint16_t south = 0, std::uint16_t backup = 0) : folder(TempFolder()) {
        ResetEngineState();
        E().programFolder = folder;
        registry::set_root(folder + "/registry");
        if (south != 0) {
            std::ofstream(folder + "/BENCH.PLG", std::ios::binary)
                << builder::Assemble(kLayouts).bytes;
            std::ofstream(folder + "/" + builder::kSouthFileName, std::ios::binary)
                << builder::SouthPlugin();
        } else {
            std::ofstream(folder + "/BENCH.PLG", std::ios::binary)
                << builder::Assemble(std::string(kPlugin) + kLayouts).bytes;
        }
        SetupFile().Open(SetupFilePath());
        LoadGlobalOptions();
        if (south != 0) PutHosts(south, backup);
        SetWord(GlobalOptions(), 14, south != 0 ? builder::kSouthAgency : 31500);
        SetLong(GlobalOptions(), kGlobalHubPort, FreePort());
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        std::vector<Byte> entry(kWorkStationEntrySize, 0);
        SetLong(entry.data(), 8, 1001);
        SetWord(entry.data(), 28, kFirstMerchantId);
        SetWord(entry.data(), 30, kFirstServicesId);
        SetWord(entry.data(), 34, kFirstCardId);
        SetWord(entry.data(), 36, kFirstPrinterId);
        ::inet_pton(AF_INET, "127.0.0.1", entry.data() + 68);
        std::memcpy(entry.data() + 72, "WS1", 3);
        PutWorkStationsRecord(entry.data(), std::int32_t(entry.size()));
        SetupFile().Close();
        app = std::make_unique<CHubApp>(ui, HubProfile(), loop);
        started = app->InitInstance(folder);
        loop.SetPumpHook([this] { app->OnIdle(0); });
    }
    ~SalesHub() {
        loop.SetPumpHook(nullptr);
        app->ExitInstance();
        app.reset();
        ResetEngineState();
        registry::set_root("");
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    HubUi ui;
    net::UiLoop loop;
    std::unique_ptr<CHubApp> app;
    bool started = false;
};

// Each record is appended to a file and synced, then answered with itself.
class StoringEchoServer {
  public:
    explicit StoringEchoServer(net::UiLoop& loop) : loop_(loop), listener_(loop), folder_(TempFolder()) {
        file_ = ::open((folder_ + "/records").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        listener_.Listen(0);
        listener_.onAccept = [this] {
            for (;;) {
                auto socket = std::make_unique<net::TcpSocket>(loop_);
                if (listener_.Accept(*socket) != 0) return;
                net::TcpSocket* s = socket.get();
                auto buffer = std::make_shared<CRecordBuffer>(2048, 2048);
                s->onReceive = [this, s, buffer](int) {
                    const auto free = buffer->Reserve();
                    const int n = s->Receive(free.data(), int(free.size()));
                    if (n <= 0) return;
                    buffer->Commit(std::size_t(n));
                    for (auto r = buffer->Take(); !r.empty(); r = buffer->Take()) {
                        std::string echo(reinterpret_cast<const char*>(r.data()), r.size());
                        if (::write(file_, echo.data(), echo.size()) < 0 || ::fsync(file_) != 0) return;
                        echo[4] = 'R';
                        s->Send(echo.data(), int(echo.size()));
                    }
                };
                sockets_.push_back(std::move(socket));
            }
        };
    }
    ~StoringEchoServer() {
        ::close(file_);
        std::filesystem::remove_all(folder_);
    }
    std::uint16_t Port() const { return listener_.LocalPort(); }

  private:
    net::UiLoop& loop_;
    net::TcpListener listener_;
    std::vector<std::unique_ptr<net::TcpSocket>> sockets_;
    std::string folder_;
    int file_ = -1;
};

// kRounds sales from each station, one answer record (ended by 0x1E) before the next.
void Run(net::UiLoop& loop, std::uint16_t port, std::vector<double>& trips,
         const std::string& sale = kSale) {
    struct Station {
        std::unique_ptr<net::TcpSocket> socket;
        int done = 0;
        std::chrono::steady_clock::time_point sent;
    };
    std::vector<Station> stations(kStations);
    int finished = 0;
    for (Station& s : stations) {
        s.socket = std::make_unique<net::TcpSocket>(loop);
        Station* self = &s;
        s.socket->onReceive = [&, self](int) {
            char buffer[4096];
            const int n = self->socket->Receive(buffer, sizeof buffer);
            for (int i = 0; i < n; ++i) {
                if (buffer[i] != '\x1E') continue;
                trips.push_back(std::chrono::duration<double, std::micro>(
                                    std::chrono::steady_clock::now() - self->sent)
                                    .count());
                if (++self->done == kRounds) {
                    ++finished;
                    return;
                }
                self->sent = std::chrono::steady_clock::now();
                self->socket->Send(sale.data(), int(sale.size()));
            }
        };
        s.socket->Connect("127.0.0.1", port);
    }
    for (Station& s : stations) {
        s.sent = std::chrono::steady_clock::now();
        s.socket->Send(sale.data(), int(sale.size()));
    }
    loop.RunUntil([&] { return finished == kStations; }, 60000);
}

void Report(benchmark::State& state, std::vector<double>& trips) {
    zov::bench::LatencyCounters(state, trips);
    state.counters["sales_per_s"] = benchmark::Counter(double(trips.size()), benchmark::Counter::kIsRate);
}

void BM_HubSales(benchmark::State& state) {
    SalesHub hub;
    if (!hub.started) {
        state.SkipWithError("the hub did not start");
        return;
    }
    std::vector<double> trips;
    for (auto _ : state) Run(hub.loop, hub.app->ListeningPort(), trips);
    Report(state, trips);
    zov::bench::AgainstFloor(state, "BM_StoringEchoSales", "2x");
}
BENCHMARK(BM_HubSales)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SouthSales(benchmark::State& state) {
    agencysim::TcpHost host({.ports = {0, 0}});
    std::string error;
    if (!host.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SalesHub hub(host.Port(0), host.Port(1));
    if (!hub.started) {
        state.SkipWithError("the hub did not start");
        return;
    }
    std::vector<double> trips;
    for (auto _ : state) Run(hub.loop, hub.app->ListeningPort(), trips, kSouthSale);
    Report(state, trips);
    zov::bench::AgainstFloor(state, "BM_StoringEchoSales", "2x");
}
BENCHMARK(BM_SouthSales)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoringEchoSales(benchmark::State& state) {
    net::UiLoop loop;
    StoringEchoServer echo(loop);
    std::vector<double> trips;
    for (auto _ : state) Run(loop, echo.Port(), trips);
    Report(state, trips);
}
BENCHMARK(BM_StoringEchoSales)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
