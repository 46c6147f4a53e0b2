// The store-and-forward server's transaction port, the server a child on SQLite. Begin-session
// requests, which the intake answers itself ("Security" off), from N loopback clients beside an
// echo server that reads and writes the same frames on the same loop; purchases through K
// demonstration posports beside a plain loop that does each purchase's two statements on the data
// source and its draft-id registry write, paced at the devices' 5 a second each. Every client
// request opens its own connection, as the client library's do. p50 and p99 are per request.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/frame.h"
#include "common/wire_message.h"
#include "config/server_configuration.h"
#include "db/database_connection.h"
#include "db/log_values.h"
#include "floor.h"
#include "forward_server/server_child.h"
#include "net/loop.h"
#include "net/socket.h"
#include "win32/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kReady[] = "Tessaro Server: Processing Transactions";
constexpr int kSessionsPerClient = 50;
constexpr int kPurchasesPerClient = 20;
// The demonstration device hands one transaction to its processor every 200 ms.
constexpr double kDevicePerSecond = 5.0;

// The one server of the run: a new one when the number of posports or the listen backlog
// changes.
forward_server::ServerChild& Server(int posports, int backlog = fwd::kListenBacklog) {
    static std::unique_ptr<forward_server::ServerChild> server;
    static std::pair<int, int> current{-1, -1};
    if (current != std::pair{posports, backlog}) {
        server.reset();
        server = std::make_unique<forward_server::ServerChild>(TESSARO_PROGRAM);
        fwd::CServerConfiguration config;
        config.SetListenBacklog(backlog);
        for (int i = 1; i < posports; ++i) {
            const long p = config.AddPosport();
            config.SetPosportText(p, "PosportName", "Bench Posport");
            config.SetPosportMap(p, "0-000/");
        }
        if (!server->Start(kReady)) {
            std::fprintf(stderr, "the server did not start:\n%s\n", server->Output().c_str());
            std::abort();
        }
        current = {posports, backlog};
    }
    return *server;
}

// Echoes every frame it reads on the connection it came on, on a loop of its own.
class EchoServer {
  public:
    explicit EchoServer(int backlog) : acceptor_(loop_) {
        loop_.Call([this, backlog] {
            acceptor_.Listen("0", backlog);
            WaitPending();
        });
    }
    ~EchoServer() {
        loop_.Call([this] {
            acceptor_.Close();
            for (auto& [id, c] : connections_) c->stream.Close();
            connections_.clear();
        });
    }
    std::uint16_t Port() const { return acceptor_.LocalPort(); }

  private:
    struct Connection {
        explicit Connection(net::Loop& loop) : stream(loop) {}
        net::Stream stream;
        fwd::FrameReader reader;
        fwd::Bytes out;
        std::size_t sent = 0;
    };

    void WaitPending() {
        acceptor_.WaitPending([this](std::error_code error) {
            if (error) return;
            for (;;) {
                auto c = std::make_unique<Connection>(loop_);
                if (acceptor_.Accept(c->stream)) break;
                const int id = next_++;
                Read(id, *c);
                connections_[id] = std::move(c);
            }
            WaitPending();
        });
    }
    void Read(int id, Connection& c) {
        c.stream.WaitReadable([this, id, &c](std::error_code error) {
            std::uint8_t buffer[2048];
            for (;;) {
                const auto r = c.stream.ReadSome(buffer);
                if (r.wouldBlock) break;
                if (error || r.error || r.bytes == 0) return Drop(id);
                c.reader.Feed(std::span(buffer, r.bytes));
            }
            while (auto body = c.reader.Take()) {
                const auto frame = fwd::BuildFrame(*body);
                c.out.insert(c.out.end(), frame.begin(), frame.end());
            }
            Write(id, c);
        });
    }
    void Write(int id, Connection& c) {
        while (c.sent < c.out.size()) {
            const auto r = c.stream.WriteSome(std::span(c.out).subspan(c.sent));
            if (r.wouldBlock) {
                c.stream.WaitWritable([this, id, &c](std::error_code error) {
                    if (error) return Drop(id);
                    Write(id, c);
                });
                return;
            }
            if (r.error) return Drop(id);
            c.sent += r.bytes;
        }
        c.out.clear();
        c.sent = 0;
        Read(id, c);
    }
    // Not from within the connection's own callback: the stream goes on the loop's next turn.
    void Drop(int id) {
        loop_.Post([this, id] {
            if (auto found = connections_.find(id); found != connections_.end()) {
                found->second->stream.Close();
                connections_.erase(found);
            }
        });
    }

    net::Loop loop_;
    net::Acceptor acceptor_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    int next_ = 0;
};

// One request on a connection of its own; none when no reply came within a minute (a slow
// reply is counted in the latencies, a missing one as lost).
std::optional<fwd::Bytes> Exchange(std::uint16_t port, const fwd::Bytes& frame) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<fwd::Bytes> body;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(frame.size())) {
        fwd::FrameReader reader;
        std::uint8_t buffer[2048];
        pollfd p{fd, POLLIN, 0};
        while (!reader.ready() && !reader.refused() && ::poll(&p, 1, 60000) == 1) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reader.Feed(std::span(buffer, static_cast<std::size_t>(n)));
        }
        body = reader.Take();
    }
    ::close(fd);
    return body;
}

fwd::Bytes Request(std::int32_t code, const std::string& account = {}) {
    fwd::CTransactionPacket request;
    request.SetTransactionCode(code);
    if (!account.empty()) {
        request.SetMerchantNumber("999999999911");
        request.SetStoreNumber("0011");
        request.SetAccountNumber(account);
        request.SetExpirationDate("1228");
        request.SetPurchaseAmount("1234");
    }
    request.Serialize();
    return fwd::BuildFrame(request.GetBuffer());
}

// Runs `clients` threads of `each` requests; the latencies in microseconds, and the replies
// that did not come or did not say `status` (any, when -1).
struct Run {
    std::vector<double> latencies;
    int lost = 0;
    std::int32_t wrong = 0;  // the first status that was not the one asked for; -1: no reply
};
Run Clients(std::uint16_t port, int clients, int each, const fwd::Bytes& frame,
            std::int32_t status) {
    Run run;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&] {
            std::vector<double> mine;
            int lost = 0;
            std::int32_t wrong = 0;
            for (int i = 0; i < each; ++i) {
                const auto start = Clock::now();
                const std::optional<fwd::Bytes> body = Exchange(port, frame);
                mine.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                if (!body) {
                    ++lost;
                    wrong = -1;
                    continue;
                }
                if (status < 0) continue;
                fwd::CTransactionPacket reply;
                reply.ParseBuffer(*body);
                if (reply.GetReturnStatus() != status) {
                    ++lost;
                    wrong = reply.GetReturnStatus();
                }
            }
            std::lock_guard lock(mutex);
            run.latencies.insert(run.latencies.end(), mine.begin(), mine.end());
            run.lost += lost;
            if (wrong && !run.wrong) run.wrong = wrong;
        });
    }
    for (auto& t : threads) t.join();
    return run;
}

void Report(benchmark::State& state, std::vector<double>& latencies, int lost, int requests,
            std::int32_t wrong = 0) {
    zov::bench::LatencyCounters(state, latencies);
    state.counters["lost"] = lost;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * requests);
    if (!lost) return;
    const std::string why =
        wrong == -1 ? "requests were lost: no reply"
                    : "requests were lost: answered with status " + std::to_string(wrong);
    state.SkipWithError(why.c_str());
}

// Clients, then the transaction port's listen backlog: the server's 5 and a larger 128.
void BM_ForwardBeginSession(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_ForwardEchoFloor", "2x");
    const int clients = static_cast<int>(state.range(0));
    auto& server = Server(1, static_cast<int>(state.range(1)));
    const auto frame = Request(11000);
    std::vector<double> latencies;
    int lost = 0;
    for (auto _ : state) {
        Run run = Clients(static_cast<std::uint16_t>(server.Port()), clients, kSessionsPerClient,
                          frame, -1);
        latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
        lost += run.lost;
    }
    Report(state, latencies, lost, clients * kSessionsPerClient);
}
BENCHMARK(BM_ForwardBeginSession)
    ->ArgsProduct({{1, 16, 64}, {5, 128}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ForwardEchoFloor(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    EchoServer echo(static_cast<int>(state.range(1)));
    const auto frame = Request(11000);
    std::vector<double> latencies;
    int lost = 0;
    for (auto _ : state) {
        Run run = Clients(echo.Port(), clients, kSessionsPerClient, frame, -1);
        latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
        lost += run.lost;
    }
    Report(state, latencies, lost, clients * kSessionsPerClient);
}
BENCHMARK(BM_ForwardEchoFloor)
    ->ArgsProduct({{1, 16, 64}, {5, 128}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Two clients per device keep every device's queue from running dry.
void BM_ForwardPurchase(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_ForwardPurchaseFloor", "1.11x");
    const int posports = static_cast<int>(state.range(0));
    auto& server = Server(posports);
    const auto frame = Request(20, "4111111111111111");
    std::vector<double> latencies;
    int lost = 0;
    std::int32_t wrong = 0;
    for (auto _ : state) {
        Run run = Clients(static_cast<std::uint16_t>(server.Port()), 2 * posports,
                          kPurchasesPerClient, frame, 0);
        latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
        lost += run.lost;
        if (!wrong) wrong = run.wrong;
    }
    Report(state, latencies, lost, 2 * posports * kPurchasesPerClient, wrong);
}
BENCHMARK(BM_ForwardPurchase)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)

    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// As many purchases, each its new row, its completed row and its device's next draft id, no
// faster than the devices could take them.
void BM_ForwardPurchaseFloor(benchmark::State& state) {
    const int posports = static_cast<int>(state.range(0));
    auto& server = Server(posports);
    (void)server;
    fwd::CDatabaseConnection db;
    if (!fwd::SqlSucceeded(db.Connect("TessaroDB", "tessaro", "wendaro"))) {
        state.SkipWithError("the data source did not connect");
        return;
    }
    fwd::CServerConfiguration config;
    const int purchases = 2 * posports * kPurchasesPerClient;
    const auto period = std::chrono::duration<double>(1.0 / (kDevicePerSecond * posports));
    std::vector<double> latencies;
    int lost = 0, sequence = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < purchases; ++i) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(period * i);
            std::this_thread::sleep_until(due);
            const auto begun = Clock::now();
            const std::string number = "900" + std::to_string(100000000 + ++sequence);
            const auto now = win32::clock::local_now();
            auto insert = db.AllocStatement();
            lost += !fwd::SqlSucceeded(insert->Execute(
                "insert into YV_TRANSACTION (TRANSACTION_CODE, SERVER_ID, POSPORT_ID, "
                "TRANSACTION_DATE_TIME, MERCHANT_NUMBER, STORE_NUMBER, ACCOUNT_NUMBER, "
                "EXPIRATION_DATE, PURCHASE_AMOUNT, TESSARO_SEQUENCE_NUMBER, RETURN_STATUS, "
                "SOURCE_IP_ADDRESS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {fwd::SqlValue::Text("20"), fwd::SqlValue::Text("001"), fwd::SqlValue::Text("0"),
                 fwd::CurrentTimestamp(now), fwd::SqlValue::Text("999999999911"),
                 fwd::SqlValue::Text("0011"), fwd::SqlValue::Account("4111111111111111"),
                 fwd::SqlValue::Hidden("1228"), fwd::AmountValue("1234"),
                 fwd::SqlValue::Text(number), fwd::SqlValue::Text("1"),
                 fwd::SqlValue::Text("127.0.0.1")}));
            db.FreeStatement(std::move(insert));
            config.SetDraftId(0, config.GetDraftId(0) + 1);
            auto update = db.AllocStatement();
            lost += !fwd::SqlSucceeded(update->Execute(
                "update YV_TRANSACTION set PRESENTATION_RESPONSE_CODE = ?, "
                "AUTHORIZATION_RESPONSE_CODE = ?, APPROVAL_CODE = ?, "
                "AUTHORIZATION_RESPONSE_MSG = ?, TRANSACTION_DATE_TIME = ?, RETURN_STATUS = ?, "
                "VALID_TRANSACTION = 'T' where TESSARO_SEQUENCE_NUMBER = ?",
                {fwd::SqlValue::Text("00"), fwd::SqlValue::Text("00"),
                 fwd::SqlValue::Text("PHONEY"), fwd::SqlValue::Text("APPROVAL PHONEY"),
                 fwd::CurrentTimestamp(now), fwd::SqlValue::Text("0"),
                 fwd::SqlValue::Text(number)}));
            db.FreeStatement(std::move(update));
            latencies.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - begun).count());
        }
    }
    db.Disconnect();
    Report(state, latencies, lost, purchases);
}
BENCHMARK(BM_ForwardPurchaseFloor)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)

    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
