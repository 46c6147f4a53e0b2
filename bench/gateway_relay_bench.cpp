// 16 loopback clients each sending an IPC frame and waiting for its answer before the next:
// through a relay per connection to a worker slot that hands the message straight back (the
// relay writes it out again), beside a thread-per-connection echo server over the same frames
// (the floor). Rates in frames per second; p99 of the round trips.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "floor.h"
#include "jw_ipc_frame.h"
#include "jw_ipc_msg_header.h"
#include "jw_relay.h"
#include "jw_slots.h"

namespace {

constexpr int kClients = 16, kRounds = 200;

std::string Payload() {
    JwIPCMsgHeader message(JwIPCMsgHeader::kNone, 1);
    message.SetUserData(std::string(64, 'x'));
    std::ostringstream out;
    message.vWrite(out);
    return out.str();
}

bool ReadAll(int socket, char* out, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::recv(socket, out + done, size - done, 0);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One frame's payload; empty at the end of the connection.
std::string ReadFrame(int socket) {
    char head[7];
    if (!ReadAll(socket, head, 7)) return {};
    std::string payload(static_cast<std::size_t>(std::stoi(std::string(head + 2, 5))), '\0');
    return ReadAll(socket, payload.data(), payload.size()) ? payload : std::string();
}

struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, kClients);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd;
    std::uint16_t port;
};

int Connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// The clients' rounds on connected sockets; round trips in microseconds into `trips`.
void Run(const std::vector<int>& clients, std::vector<double>& trips) {
    const std::string payload = Payload();
    const std::string frame = jw::FrameHead("FF", payload.size()) + payload;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int client : clients) {
        threads.emplace_back([&, client] {
            std::vector<double> own;
            for (int r = 0; r < kRounds; ++r) {
                const auto sent = std::chrono::steady_clock::now();
                if (::send(client, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) return;
                if (ReadFrame(client).empty()) return;
                own.push_back(std::chrono::duration<double, std::micro>(
                                  std::chrono::steady_clock::now() - sent)
                                  .count());
            }
            std::lock_guard lock(mutex);
            trips.insert(trips.end(), own.begin(), own.end());
        });
    }
    for (std::thread& t : threads) t.join();
}

void Report(benchmark::State& state, std::vector<double>& trips) {
    zov::bench::LatencyCounters(state, trips);
    state.counters["frames_per_s"] = benchmark::Counter(
        double(state.iterations()) * kClients * kRounds, benchmark::Counter::kIsRate);
}

class EchoRelay : public JwRelay {
  public:
    using JwRelay::JwRelay;

  protected:
    std::unique_ptr<JwIPCMsgHeader> pstCreateIPCMsg(std::istream& in) override {
        auto message = std::make_unique<JwIPCMsgHeader>();
        message->vRead(in);
        return message;
    }
};

void BM_RelayedFrames(benchmark::State& state) {
    Listener listener;
    JwSlotMgr manager(2 * kClients);
    win32::Event stop(true, false);
    std::vector<std::unique_ptr<win32::Event>> ended;
    std::vector<std::thread> workers;
    std::vector<int> clients;
    for (int c = 0; c < kClients; ++c) {
        JwSlotId relay_slot, worker_slot;
        manager.bAllocateSlot(relay_slot);
        manager.bAllocateSlot(worker_slot);
        clients.push_back(Connect(listener.port));
        const int accepted = ::accept(listener.fd, nullptr, nullptr);
        auto* relay = new EchoRelay("GatewayRelayBench", nullptr, relay_slot, &manager, &stop,
                                    accepted, worker_slot);
        ended.push_back(std::make_unique<win32::Event>(true, false));
        relay->vSetEndedEvent(ended.back().get());
        relay->bRun();
        // The worker hands each message back to the relay's slot, as its answer.
        workers.emplace_back([&, relay_slot, worker_slot] {
            JwQ& queue = manager.pstGetSlotObj(worker_slot)->Queue();
            for (;;) {
                win32::Waitable* handles[] = {&stop, &queue.Event()};
                if (win32::wait_for_any(handles, win32::kInfinite) != 1) return;
                auto item = queue.GetRequest();
                auto* request = dynamic_cast<JwRequest*>(item.get());
                if (!request) continue;
                std::unique_ptr<JwQItem> answer =
                    std::make_unique<JwRequest>(worker_slot, request->TakeMessage());
                manager.bSendRequest(relay_slot, answer);
            }
        });
    }
    std::vector<double> trips;
    for (auto _ : state) Run(clients, trips);
    Report(state, trips);
    stop.Set();
    for (std::thread& w : workers) w.join();
    for (auto& e : ended) win32::wait_for_one(*e, win32::kInfinite);
    for (int c : clients) ::close(c);
    zov::bench::AgainstFloor(state, "BM_EchoFrames", "2x");
}
BENCHMARK(BM_RelayedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EchoFrames(benchmark::State& state) {
    Listener listener;
    std::vector<int> clients, served;
    std::vector<std::thread> servers;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(Connect(listener.port));
        const int accepted = ::accept(listener.fd, nullptr, nullptr);
        served.push_back(accepted);
        servers.emplace_back([accepted] {
            for (;;) {
                const std::string payload = ReadFrame(accepted);
                if (payload.empty()) return;
                const std::string frame = jw::FrameHead("FF", payload.size()) + payload;
                if (::send(accepted, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) return;
            }
        });
    }
    std::vector<double> trips;
    for (auto _ : state) Run(clients, trips);
    Report(state, trips);
    for (int c : clients) ::shutdown(c, SHUT_RDWR);
    for (std::thread& s : servers) s.join();
    for (int c : clients) ::close(c);
    for (int s : served) ::close(s);
}
BENCHMARK(BM_EchoFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
