// SET messages through the gateway's acquirer side: 1, 4 and 16 parties, each on its own
// connection to FrontServ sending one set-payment message and waiting for its answer before
// the next; FrontServ asks AcqServ over a new connection per message, and AcqServ runs the
// acquirer program (a copy of the request as the answer) once per message, one at a time.
// The floor makes the same hops in this process: a relay per party that reads the MIME
// message and asks an echo server over a new connection, which runs the same program per
// message under one lock. Rates in messages per second; p99 of the round trips.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "acq_serv_if.h"
#include "floor.h"
#include "forward_db/data_source.h"
#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"
#include "odbc/database.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "setkit/setkit.h"
#include "win32/events.h"
#include "win32/process.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 20;
constexpr auto kHive = registry::Hive::LocalMachine;
const std::string kSet(600, 'S');

struct Service {
    pid_t pid = -1;
    std::uint16_t port = 0;
    explicit Service(const char* program) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(program, program, "run", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) line += c;
        ::close(out[0]);
        if (line.find("listening on") != std::string::npos)
            port = static_cast<std::uint16_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
    }
    ~Service() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The folder, settings and database both services start from, made once.
struct Site {
    fs::path folder;
    std::string acquirer;
    Site() {
        std::string pattern = (fs::temp_directory_path() / "h88-services-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        ::setenv("ZOV_EVENTLOG_FILE", (folder / "events").c_str(), 1);
        ::setenv("ZOV_REGISTRY_ROOT", (folder / "registry").c_str(), 1);
        ::setenv("ZOV_PROTECT_KEY_FILE", (folder / "machine.key").c_str(), 1);
        ::setenv("SystemDrive", folder.c_str(), 1);
        registry::set_root((folder / "registry").string());
        protect::set_key_file((folder / "machine.key").string());
        fs::create_directories(folder / "vostrane" / "msgs");
        fs::create_directories(folder / "vostrane" / "qvnstub");
        acquirer = (folder / "vostrane" / "qvnstub" / "acquirer").string();
        fs::create_symlink(ACQUIRER_PROGRAM, acquirer);
        forward_db::DataSourceOptions options;
        options.name = "AcqServ";
        forward_db::WriteDataSource(folder.string(), (folder / "acq.db").string(), options);
        gwodbc::CDatabase db;
        db.OpenEx("DSN=AcqServ");
        setkit::ToolkitAppContext context;
        context.hdbc = db.m_hdbc;
        const std::string pin = "4711";
        setkit::Install(context, {reinterpret_cast<const std::uint8_t*>(pin.data()), pin.size()},
                        {1000});
        const char* service = "SOFTWARE\\Vostrane\\QVN\\AcqServ\\CurrentVersion";
        for (auto [name, value] : {std::pair{"PortNo", 0}, {"MaxConnThreadsAllowed", 32},
                                   {"AcceptTimeOut", 30}, {"ConnThreadsToDieTimeOut", 2}})
            registry::write_integer(kHive, service, name, value);
        registry::write_string(kHive, std::string(service) + "\\Special", "SPayPin", pin);
        registry::write_string(kHive, std::string(service) + "\\Special", "AcqPin", "acq");
        const std::string paymsg = std::string(service) + "\\PayMsg";
        for (const char* name : {"szAuthProcHostName", "szAuthMsgFormatFile",
                                 "szAuthDownSETResponseCode", "szAuthDownAuthCode",
                                 "szLogFilePathInSETMsg", "szLogFilePathOutSETMsg"})
            registry::write_string(kHive, paymsg, name, "x");
        registry::write_string(kHive, paymsg, "szSQLOpenString", "DSN=AcqServ");
        registry::write_string(kHive, paymsg, "szSystemTraceAuditNo", "000001");
        for (const char* name : {"dwAuthProcPortNo", "dwAuthProcResponseTimeoutSeconds",
                                 "dwMsgStaleMinutes", "dwMsgPostDateToleranceMinutes",
                                 "dwPReqPostDateToleranceMinutes",
                                 "dwSendBlankAuthCodeOnNonApproval", "dwTestMode", "dwSetTimeZone"})
            registry::write_integer(kHive, paymsg, name, 0);
    }
    void Front(std::uint16_t acq_port) {
        const char* key = "SOFTWARE\\Vostrane\\QVN\\FrontServ\\CurrentVersion";
        for (auto [name, value] :
             {std::pair<const char*, std::int64_t>{"ListenPortNo", 0}, {"MaxConnThreadsAllowed", 32},
              {"MaxMsgThreadsAllowed", 4}, {"AcceptTimeOut", 30}, {"InActivityTimeOut", 60},
              {"CloseTimeOut", 10}, {"ConnThreadsToDieTimeOut", 2},
              {"PaymentServicePortNo", acq_port}, {"PaymentServiceTimeOut", 30},
              {"PaymentServiceMaxResponseLen", 40000}, {"DebugLoopbackIfNoResponse", 0}})
            registry::write_integer(kHive, key, name, value);
        registry::write_string(kHive, key, "GreetingNoChallengeMsg", "ready");
        registry::write_string(kHive, key, "PaymentServiceHostName", "127.0.0.1");
        registry::write_string(kHive, key, "ListenAddress", "127.0.0.1");
    }
};

Site& TheSite() {
    static Site site;
    return site;
}

// The parties' rounds against a front door on `port`; round trips in microseconds.
void Parties(int count, std::uint16_t port, std::vector<double>& trips) {
    CMimeFramerObj request;
    request.bSetSETPaymentFields(kSet.data(), kSet.size(), "binary", "1");
    request.bMimeEncode();
    const std::string message = request.RawMessage();
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int p = 0; p < count; ++p) {
        threads.emplace_back([&] {
            JwTalkingSocket socket("127.0.0.1", port);
            if (!socket.Open()) return;
            unsigned char c = 1;
            unsigned long got = 0;
            while (c != 0 && socket.nReadNBytes(&c, 1, &got, 10, 0) == 3 && got == 1) {
            }
            std::vector<double> own;
            std::string carry;
            for (int r = 0; r < kRounds; ++r) {
                const auto sent = std::chrono::steady_clock::now();
                if (!socket.bWrite(message.data(), static_cast<unsigned long>(message.size()))) return;
                CMimeFramerObj answer;
                if (answer.nReadMimeMsgFromSocket(socket, 30, &carry) != 3) return;
                own.push_back(std::chrono::duration<double, std::micro>(
                                  std::chrono::steady_clock::now() - sent)
                                  .count());
            }
            std::lock_guard lock(mutex);
            trips.insert(trips.end(), own.begin(), own.end());
        });
    }
    for (auto& thread : threads) thread.join();
}

void Report(benchmark::State& state, std::vector<double>& trips) {
    std::sort(trips.begin(), trips.end());
    state.counters["p99_us"] = trips.empty() ? 0 : trips[trips.size() * 99 / 100];
    state.counters["messages_per_s"] =
        benchmark::Counter(double(trips.size()), benchmark::Counter::kIsRate);
    if (trips.size() != static_cast<std::size_t>(state.iterations() * state.range(0) * kRounds))
        state.SkipWithError("messages went unanswered");
}

void BM_GatewayServices(benchmark::State& state) {
    Site& site = TheSite();
    Service acq(ACQSERV_PROGRAM);
    site.Front(acq.port);
    Service front(FRONTSERV_PROGRAM);
    std::vector<double> trips;
    for (auto _ : state) Parties(static_cast<int>(state.range(0)), front.port, trips);
    Report(state, trips);
    if (state.range(0) == 16) zov::bench::AgainstFloor(state, "BM_EchoRelaySpawning", "2x");
}

// The floor's hops: MIME in, a new connection per message to an echo server that runs the
// acquirer program under one lock, the answer framed back.
void BM_EchoRelaySpawning(benchmark::State& state) {
    Site& site = TheSite();
    const fs::path msgs = site.folder / "vostrane" / "msgs";
    std::mutex exchange;
    win32::Event stop(true, false);
    JwListeningSocket echo, front;
    echo.Open("127.0.0.1", 0);
    front.Open("127.0.0.1", 0);
    auto serve = [&](JwListeningSocket& listener, auto handle) {
        return std::thread([&listener, &stop, handle] {
            win32::Event accept(false, false);
            listener.BindEvent(accept);
            std::vector<std::thread> sessions;
            win32::Waitable* objects[] = {&stop, &accept};
            while (win32::wait_for_any(objects, win32::kInfinite) == 1)
                for (int fd; (fd = listener.Accept()) >= 0;) sessions.emplace_back(handle, fd);
            for (auto& session : sessions) session.join();
            listener.Close();
        });
    };
    std::thread echo_thread = serve(echo, [&](int fd) {
        JwTalkingSocket socket(fd, nullptr);
        std::string buffer(40000, '\0');
        unsigned long got = 0;
        if (socket.nReadIPC(buffer.data(), 40000, got, 30) != 3) return;
        const AcqServPayload request = ReadAcqServPayload(buffer.substr(0, got), nullptr);
        std::string answer;
        {
            std::lock_guard lock(exchange);
            std::ofstream(msgs / "mer.acq", std::ios::binary) << request.set;
            win32::run_with_input(site.acquirer,
                                  {site.acquirer, "-", "AcqServ", msgs.string() + "/", "acq", "mer"},
                                  "acq\n");
            std::ifstream file(msgs / "acq.mer", std::ios::binary);
            answer.assign(std::istreambuf_iterator<char>(file), {});
        }
        const std::string text =
            AcqServIPCMsg(nullptr, reinterpret_cast<const std::uint8_t*>(answer.data()),
                          static_cast<unsigned>(answer.size()))
                .Text();
        socket.bWriteIPC(text.data(), static_cast<unsigned long>(text.size()));
    });
    const std::uint16_t echo_port = echo.GetPort();
    std::thread front_thread = serve(front, [&, echo_port](int fd) {
        JwTalkingSocket party(fd, nullptr);
        party.bWrite("ready", 6);
        std::string carry;
        for (;;) {
            CMimeFramerObj mime;
            if (mime.nReadMimeMsgFromSocket(party, 30, &carry) != 3 || !mime.bMimeDecode()) return;
            const std::string text =
                AcqServIPCMsg(nullptr, reinterpret_cast<const std::uint8_t*>(mime.Body().data()),
                              static_cast<unsigned>(mime.Body().size()))
                    .Text();
            JwTalkingSocket ask("127.0.0.1", echo_port);
            std::string buffer(40000, '\0');
            unsigned long got = 0;
            if (!ask.Open() || !ask.bWriteIPC(text.data(), static_cast<unsigned long>(text.size())) ||
                ask.nReadIPC(buffer.data(), 40000, got, 30) != 3)
                return;
            const AcqServPayload answer = ReadAcqServPayload(buffer.substr(0, got), nullptr);
            CMimeFramerObj out;
            out.bSetSETPaymentFields(answer.set.data(), answer.set.size(), "binary",
                                     mime.pszGetMsgTag());
            out.bMimeEncode();
            if (!out.bWriteMimeMsgToSocket(party)) return;
        }
    });
    std::vector<double> trips;
    for (auto _ : state) Parties(static_cast<int>(state.range(0)), front.GetPort(), trips);
    stop.Set();
    echo_thread.join();
    front_thread.join();
    Report(state, trips);
}

BENCHMARK(BM_GatewayServices)->Arg(1)->Arg(4)->Arg(16)->Iterations(2)->UseRealTime();
BENCHMARK(BM_EchoRelaySpawning)->Arg(1)->Arg(4)->Arg(16)->Iterations(2)->UseRealTime();

}  // namespace
