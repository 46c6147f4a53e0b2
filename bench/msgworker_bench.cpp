// The merchant service's transaction initialisation (48 -> 49), MSGWORKER a child on SQLite,
// from N loopback clients beside an echo server in this process that reads the same frame,
// runs the same two statements (the order's earlier rows, the new row) through the same driver
// on a connection of its own per worker, and writes back a reply of the same size. Every
// request opens its own connection, as CommerceLink's do. p50 and p99 are per request.
#include <benchmark/benchmark.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/recordsets.h"
#include "floor.h"
#include "jlt_bench.h"
#include "forward_db/data_source.h"
#include "jlt_msg.h"
#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "registry/registry.h"
#include "setkit/setkit.h"
#include "win32/events.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHive = registry::Hive::LocalMachine;
constexpr const char* kServiceKey = "SOFTWARE\\Vostrane\\JLT\\Service\\CurrentVersion";
constexpr char kPin[] = "bench-pin";
constexpr int kRequestsPerClient = 20;
std::atomic<int> next_order{0};

using zov::bench::Payload;

std::string Request() {
    CMessage request(48, pstVersion1);
    const std::string order = "B" + std::to_string(next_order++);
    request.bSetSubMessage(2, order.data(), order.size());
    request.bSetSubMessage(13, "M1", 2);
    return Payload(request);
}

// The data source, the tables and the kit, shared by the service and the floor.
struct Installation {
    std::string folder;
    Installation() {
        folder = zov::bench::ScratchInstallation("msgworker-bench", "JltBench");
        gwodbc::CDatabase db;
        db.OpenEx("DSN=JltBench", jlt::kOpenOptions);
        std::ifstream file(JLT_TABLES_SQLITE);
        std::stringstream script;
        script << file.rdbuf();
        db.ExecuteScript(script.str());
        setkit::ToolkitAppContext context;
        context.hdbc = db.m_hdbc;
        setkit::Install(context,
                        {reinterpret_cast<const std::uint8_t*>(kPin), sizeof kPin - 1}, {1000});
    }
    ~Installation() { std::filesystem::remove_all(folder); }
};
Installation& Install() {
    static Installation installation;
    return installation;
}

// MSGWORKER run, its PIN on its standard input, until the program ends.
class Service {
  public:
    Service() {
        Install();
        JwListeningSocket probe;
        probe.Open("127.0.0.1", 0);
        port_ = probe.GetPort();
        probe.Close();
        const std::pair<const char*, std::int64_t> numbers[] = {
            {"PortNo", port_},       {"MaxSocketThreadsAllowed", 32}, {"SocketReadTimeout", 10},
            {"ThreadExitTimeout", 2}, {"CaptureStartTime", 0},       {"CaptureIntervalTime", 600},
            {"CaptureLevel", 0}};
        for (const auto& [name, value] : numbers)
            registry::write_integer(kHive, kServiceKey, name, value);
        registry::write_string(kHive, kServiceKey, "SQLOpenString", "DSN=JltBench");
        registry::write_string(kHive, kServiceKey, "pin", "");
        registry::write_string(kHive, kServiceKey, "LogGroup", "LOGEVENT");
        child_ = std::make_unique<zov::bench::ChildProgram>(
            std::vector<std::string>{MSGWORKER_PROGRAM, "run"}, "listening",
            std::string(kPin) + "\n");
    }
    std::uint16_t Port() const { return port_; }

  private:
    std::uint16_t port_ = 0;
    std::unique_ptr<zov::bench::ChildProgram> child_;
};

// The floor: the same frames and statements with nothing else around them.
class EchoServer {
  public:
    EchoServer() {
        Install();
        listener_.Open("127.0.0.1", 0);
        listener_.BindEvent(accepted_);
        loop_ = std::thread([this] { Loop(); });
    }
    ~EchoServer() {
        stop_.Set();
        loop_.join();
        while (active_ > 0) std::this_thread::yield();
    }
    std::uint16_t Port() const { return listener_.GetPort(); }

  private:
    void Loop() {
        win32::Waitable* objects[] = {&stop_, &accepted_};
        while (win32::wait_for_any(objects, win32::kInfinite) == 1) {
            for (int socket; (socket = listener_.Accept()) >= 0;) {
                ++active_;
                std::thread([this, socket] {
                    Serve(socket);
                    --active_;
                }).detach();
            }
        }
    }
    std::unique_ptr<gwodbc::CDatabase> Borrow() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                auto db = std::move(free_.back());
                free_.pop_back();
                return db;
            }
        }
        auto db = std::make_unique<gwodbc::CDatabase>();
        db->OpenEx("DSN=JltBench", jlt::kOpenOptions);
        return db;
    }
    void Serve(int socket) {
        JwTalkingSocket connection(socket, nullptr);
        unsigned char* bytes = nullptr;
        unsigned long length = 0;
        if (connection.nReadIPC(&bytes, &length, 10) != JwTalkingSocket::kReadDone) return;
        CMessage request(pstVersion1);
        request.vRead(reinterpret_cast<char*>(bytes), length);
        delete[] bytes;
        const SubMessage* order = request.pstGetSubMessage(2);
        auto db = Borrow();
        {
            jlt::COrderJLTSet earlier(db.get());
            earlier.SelectByOrderId(std::string(order->pcData.get(), order->ulDataLen), {1, 3});
            earlier.Open();
        }
        std::uint8_t lid[20];
        if (::getrandom(lid, sizeof lid, 0) != sizeof lid) std::abort();
        {
            jlt::COrderJLTSet row(db.get());
            row.SelectNone();
            row.Open();
            row.AddNew();
            row.m_stOrderID = std::string(order->pcData.get(), order->ulDataLen);
            row.m_stMerchantID = "M1";
            row.m_nCurrency = 840;
            row.m_nExponent = 0;
            row.m_snJLTStatus = 0;
            row.SetLidM(lid, sizeof lid);
            row.Update();
        }
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(db));
        }
        CMessage reply(49, pstVersion1);
        reply.bSetSubMessage(8, reinterpret_cast<const char*>(lid), sizeof lid);
        const std::string out = Payload(reply);
        connection.bWriteIPC(out.data(), out.size());
    }

    JwListeningSocket listener_;
    win32::Event accepted_{false, false};
    win32::Event stop_{true, false};
    std::thread loop_;
    std::atomic<int> active_{0};
    std::mutex mutex_;
    std::vector<std::unique_ptr<gwodbc::CDatabase>> free_;
};

struct Run {
    std::vector<double> latencies;
    int lost = 0;
};

Run Clients(std::uint16_t port, int clients) {
    Run run;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&] {
            std::vector<double> mine;
            int lost = 0;
            for (int i = 0; i < kRequestsPerClient; ++i) {
                const std::string request = Request();
                const auto start = Clock::now();
                JwTalkingSocket client("127.0.0.1", port);
                unsigned char* bytes = nullptr;
                unsigned long length = 0;
                bool ok = client.Open() && client.bWriteIPC(request.data(), request.size()) &&
                          client.nReadIPC(&bytes, &length, 10) == JwTalkingSocket::kReadDone;
                if (ok) {
                    CMessage reply(pstVersion1);
                    try {
                        reply.vRead(reinterpret_cast<char*>(bytes), length);
                        ok = reply.GetMessageA() == 49;
                    } catch (const CMessageError&) {
                        ok = false;
                    }
                }
                delete[] bytes;
                client.Close();
                mine.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                if (!ok) ++lost;
            }
            std::lock_guard lock(mutex);
            run.latencies.insert(run.latencies.end(), mine.begin(), mine.end());
            run.lost += lost;
        });
    }
    for (auto& t : threads) t.join();
    return run;
}

void Measure(benchmark::State& state, std::uint16_t port) {
    const int clients = static_cast<int>(state.range(0));
    std::vector<double> latencies;
    int lost = 0;
    for (auto _ : state) {
        Run run = Clients(port, clients);
        latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
        lost += run.lost;
    }
    zov::bench::LatencyCounters(state, latencies);
    state.counters["lost"] = lost;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * clients *
                            kRequestsPerClient);
    if (lost) state.SkipWithError("requests were lost");
}

void BM_MsgworkerTransInit(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_MsgworkerEchoFloor", "2x");
    static Service service;
    Measure(state, service.Port());
}
BENCHMARK(BM_MsgworkerTransInit)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(
    benchmark::kMillisecond);

void BM_MsgworkerEchoFloor(benchmark::State& state) {
    static EchoServer echo;
    Measure(state, echo.Port());
}
BENCHMARK(BM_MsgworkerEchoFloor)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
